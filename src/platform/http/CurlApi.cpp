/*
 * Loads libcurl at run time and hands its functions out as one table. The first curlApi() call
 * opens the library and looks up each name; later calls return the same pointer, null included, so
 * a failed load is not tried again in this process. Callers must test for null before using a
 * member.
 */
#include "platform/http/CurlApi.hpp"

#include <dlfcn.h>

#include <type_traits>

#include "platform/log/Log.hpp"

namespace platform::http {

const CurlApi* curlApi() {
  static const CurlApi* api = []() -> const CurlApi* {
    static CurlApi a;
    // Kept loaded to the end of the process: transfers and handles may outlive any one client.
    void* lib = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
      log::error("http: cannot load libcurl ({}); web requests fail", dlerror());
      return nullptr;
    }
    bool ok = true;
    // One missing function makes the whole table unusable, yet the remaining lookups still run, so
    // the log names each one that is absent.
    auto load = [&](auto& fn, const char* name) {
      fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib, name));
      if (!fn) {
        log::error("http: libcurl lacks {}; web requests fail", name);
        ok = false;
      }
    };
    load(a.global_init, "curl_global_init");
    load(a.easy_init, "curl_easy_init");
    load(a.easy_cleanup, "curl_easy_cleanup");
    load(a.easy_setopt, "curl_easy_setopt");
    load(a.easy_getinfo, "curl_easy_getinfo");
    load(a.easy_strerror, "curl_easy_strerror");
    load(a.multi_init, "curl_multi_init");
    load(a.multi_cleanup, "curl_multi_cleanup");
    load(a.multi_add_handle, "curl_multi_add_handle");
    load(a.multi_remove_handle, "curl_multi_remove_handle");
    load(a.multi_perform, "curl_multi_perform");
    load(a.multi_info_read, "curl_multi_info_read");
    load(a.url, "curl_url");
    load(a.url_cleanup, "curl_url_cleanup");
    load(a.url_get, "curl_url_get");
    load(a.url_set, "curl_url_set");
    load(a.url_strerror, "curl_url_strerror");
    load(a.free, "curl_free");
    return ok ? &a : nullptr;
  }();
  return api;
}

}  // namespace platform::http
