#include "platform/http/HttpClient.hpp"

// The failure names, shared by the transports (libcurl on the desktop, the browser's fetch in the page).
namespace platform::http {

std::string_view failureName(Failure f) {
  switch (f) {
    case Failure::None:
      return "none";
    case Failure::BadUrl:
      return "bad address";
    case Failure::BadScheme:
      return "scheme not allowed";
    case Failure::Network:
      return "network error";
    case Failure::Tls:
      return "TLS error";
    case Failure::Timeout:
      return "timed out";
    case Failure::HttpStatus:
      return "HTTP error status";
    case Failure::TooLarge:
      return "too large";
    case Failure::TooManyRedirects:
      return "too many redirects";
  }
  return "unknown";
}

}  // namespace platform::http
