"""Shared by the bots of the two sequence games (Zazarir Uro and Vevi Dova Rez): a store with the
game switched on for one child, the way into the game from the home list, the result screen, and the
check of the store and the analytics events against what the results showed."""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from driver import Driver, find_all, walk  # noqa: E402

EPOCH_MS = 1767225600000
failures = []


def check(cond, what):
    if not cond:
        failures.append(what)
        print("FAIL:", what, file=sys.stderr)


def shown(tree):
    """Nodes that are drawn: visible, with every ancestor visible and not transparent."""
    out = []

    def go(node, ok):
        ok = ok and node.get("visible", True) and node.get("alpha", 1) > 0.05
        if ok:
            out.append(node)
        for kid in node.get("children", []):
            go(kid, ok)

    go(tree, True)
    return out


def shown_named(tree, name):
    return [n for n in shown(tree) if n.get("name") == name]


def centre(node):
    x, y, w, h = node["bounds"]
    return x + w / 2, y + h / 2


def tap_node(dr, node):
    x, y = centre(node)
    dr.tap(x=x, y=y, touch=True)


def prepare_store(binary, data_dir, game_id, number):
    """A store whose only profile has the first two games open and the extra game switched on, as the
    grown-ups' switch writes it: the record appended, open, after the other open games."""
    with Driver(binary, data_dir, epoch_ms=EPOCH_MS, seed=3) as dr:
        dr.advance(0.3)
    path = os.path.join(data_dir, "BrightleafProfilesData.json")
    with open(path, encoding="utf-8") as f:
        store = json.load(f)
    table = [("game8", 8, 0), ("game5", 5, 0), ("game7", 7, 30), ("game4", 4, 120), ("game3", 3, 250),
             ("game6", 6, 450), ("game9", 9, 650), ("game10", 10, 850), ("game11", 11, 1050)]
    games = [{"id": i, "enabled": True, "number": n, "unlocked": xp == 0, "unlockXP": xp, "plays": 0,
              "bestScore": 0, "difficulty": 0, "medal": ""} for i, n, xp in table]
    games.append({"id": game_id, "enabled": True, "number": number, "unlocked": True, "unlockXP": 0,
                  "plays": 0, "bestScore": 0, "difficulty": 0, "medal": ""})
    store["userProfiles"] = [{"id": "user_1", "displayName": "Ada", "avatar": "Avatar06", "grade": 2,
                              "xp": 0, "xpLastUnlock": 0, "score": 0, "games": games}]
    store["activeUserProfileID"] = "user_1"
    with open(path, "w", encoding="utf-8") as f:
        json.dump(store, f)
    return path


def open_game(dr, title, instructions_symbol, pages_expected):
    dr.advance(1.5)
    check(dr.screen()["type"] == "Home Screen", f"the profile goes home: {dr.screen()}")
    items = [n for n in find_all(dr.tree(), "game_list_item_mc") if any(t.get("text") == title for _, t in walk(n))]
    check(bool(items), f"the home list shows {title}")
    titles = [t.get("text") for n in find_all(dr.tree(), "game_list_item_mc") for _, t in walk(n)
              if t.get("name") == "title_txt"]
    if titles:
        check(titles.index(title) == 2 if title in titles else False,
              f"{title} comes after the two open games: {titles}")
    tap_node(dr, items[0])
    dr.advance(1.0)
    check(dr.screen()["type"] == "Game Screen", "the item opens the game")
    pages = []
    for _ in range(8):
        anim = [n for _, n in walk(dr.tree()) if n.get("symbol") == instructions_symbol]
        pages.append(anim[0].get("label") if anim else None)
        nxt = shown_named(dr.tree(), "next_btn")
        if not nxt:
            break
        tap_node(dr, nxt[0])
        dr.advance(0.3)
    check(pages == [f"page{i}" for i in range(1, pages_expected + 1)], f"the instructions turn through: {pages}")
    dr.tap("play_btn", touch=True)
    dr.advance(0.1)


def strikes_on(tree):
    return len([n for n in shown(tree) if n.get("name", "").startswith("strike") and n.get("label") == "on"])


def result_seen(dr, stat):
    """Waits for the result; returns (score shown, new best shown, brain points shown)."""
    for _ in range(80):
        dr.advance(0.1)
        if shown_named(dr.tree(), "continue_btn"):
            break
    tree = dr.tree()
    score_box = find_all(tree, "game_score_mc")
    digits = [n.get("text") for n in shown(score_box[0]) if n.get("text", "").isdigit()] if score_box else []
    score = int(digits[0]) if digits else None
    new_best = bool(shown_named(tree, "new_best_mc"))
    stats = [n.get("text") for n in shown(tree) if n.get("name") == "stats_name_txt"]
    check(stats and stat in stats[0], f"the result lists {stat}: {stats}")
    cont = shown_named(tree, "continue_btn")
    check(bool(cont), "the result offers continue")
    if cont:
        tap_node(dr, cont[0])
    points = None
    for _ in range(80):
        dr.advance(0.1)
        tree = dr.tree()
        if shown_named(tree, "replay_btn"):
            values = [n.get("text") for n in shown(tree) if n.get("name") == "points_value_txt"]
            points = int(values[0]) if values and values[0].isdigit() else None
            break
    check(points is not None, "the brain points are counted and replay is offered")
    return score, new_best, points or 0


def check_records(store_path, game_id, title, results, events):
    with open(store_path, encoding="utf-8") as f:
        profile = json.load(f)["userProfiles"][0]
    g = {g["id"]: g for g in profile["games"]}[game_id]
    scores = [r[0] for r in results]
    best = max(scores)
    medal = "gold" if best >= 1250 else "silver" if best >= 1125 else "bronze" if best >= 1000 else ""
    difficulty = sum(1 for s in scores if s >= 1000)
    check(g["plays"] == 2, f"plays {g['plays']}")
    check(g["bestScore"] == best, f"best score {g['bestScore']}, shown {scores}")
    check(g["medal"] == medal, f"medal {g['medal']!r}, expected {medal!r}")
    check(g["difficulty"] == difficulty, f"difficulty {g['difficulty']}, expected {difficulty}")
    check(g["enabled"] and g["unlocked"], "the game stays switched on")
    check(profile["score"] == sum(scores), f"total score {profile['score']} = {sum(scores)}")
    check(profile["xp"] == sum(r[2] for r in results), f"brain points {profile['xp']} = shown {[r[2] for r in results]}")
    earlier = 0
    for score, new_best, points in results:
        base = 15 if new_best else 5
        check(points == base + min(10, score // 250), f"brain points shown {points} for {score} (base {base})")
        check(new_best == (score > earlier > 0), f"new best shown {new_best} for {score} after {earlier}")
        earlier = max(earlier, score)
    names = [e["name"] for e in events if e.get("type") == "event"]
    play = ["game_started", f"game_started_{title}", "game_completed", f"game_completed_{title}"]
    expected = play + ["game_results_replay_game"] + play + ["game_results_exit"]
    check(names == expected, f"events of the plays: {names}")
    completed = [e for e in events if e.get("type") == "event" and e["name"] == "game_completed"]
    for e, r in zip(completed, results):
        p = e.get("params", e.get("parameters", {}))
        check(p.get("score") == r[0] and p.get("brainPointsEarned") == r[2],
              f"game_completed carries the shown score and brain points: {p} vs {r}")
    timed = [e for e in events if e.get("type", "").startswith("timed")]
    check(len([t for t in timed if t["type"] == "timed_start"]) == 4 and
          len([t for t in timed if t["type"] == "timed_stop"]) == 4, f"two timed events per play: {timed}")


def replay(dr):
    dr.tap("replay_btn", touch=True)
    dr.advance(0.6)
    check(dr.screen()["type"] == "Game Screen" and not shown_named(dr.tree(), "play_btn"),
          "replay starts the game again without instructions")


def exit_home(dr):
    exit_btn = shown_named(dr.tree(), "exit_btn")
    check(bool(exit_btn), "the result offers the way home")
    if exit_btn:
        tap_node(dr, exit_btn[0])
    dr.advance(2.0)
    check(dr.screen()["type"] == "Home Screen", "exit leads home")


def finish():
    print(f"{0 if failures else 1} passed, {1 if failures else 0} failed")
    return 1 if failures else 0
