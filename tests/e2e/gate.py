"""Answering the parental gate through the driver, as a grown-up would (or a child guessing)."""
from driver import find_all

WORDS = {w: n for n, w in enumerate(
    "zero one two three four five six seven eight nine ten eleven twelve".split())}


def question(dr):
    found = find_all(dr.tree(), "question_txt")
    return found[0].get("text", "") if found else ""


def answer(dr, right=True):
    """Types the product of the asked question (plus one when not right) and presses OK."""
    q = question(dr)
    parts = q.replace("?", "").split()
    value = WORDS[parts[2]] * WORDS[parts[4]] + (0 if right else 1)
    for digit in str(value):
        dr.tap(f"gate_mc/panel_mc/key{digit}_btn")
    dr.tap("gate_mc/panel_mc/ok_btn")
    dr.advance(0.1)
    return q
