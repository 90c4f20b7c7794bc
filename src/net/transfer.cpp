/*
 * Builds libcurl handles that share one set-up and runs in-memory GETs on them. NewTransfer
 * initialises libcurl once, then sets the user agent, http and https only, peer and host checks,
 * the connect timeout, the call-off progress callback, host routing read once from the
 * environment, and the redirect policy. FetchIntoMemory takes the current limits, adds headers,
 * TLS pinning, credentials and stall and total timeouts, and gathers the body through
 * AppendToMemory into a MemoryResult up to the size cap.
 */
#include "net/transfer.h"

#include <cstdlib>
#include <string_view>

#include "net/http.h"
#include "net/network_work.h"

namespace kestrel::net_internal {
namespace {

void InitialiseLibcurlOnce() {
  // The function-local static runs curl_global_init on the first call from any thread, with
  // concurrent first callers waiting for it; later calls do nothing.
  static const bool initialised = [] {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    return true;
  }();
  (void)initialised;
}

// Where the fixed hosts are really reached. KESTREL_CONNECT_TO holds comma-separated
// "host:port:connect-host:connect-port" entries (libcurl's connect-to form) and KESTREL_CA_FILE
// an extra trust file; both are read once, here only. URLs themselves are never rewritten.
struct HostRouting {
  curl_slist* connect_to = nullptr;  // kept for the life of the process
  std::string ca_file;
};

const HostRouting& Routing() {
  static const HostRouting routing = [] {
    HostRouting result;
    if (const char* entries = std::getenv("KESTREL_CONNECT_TO")) {
      std::string_view rest(entries);
      // Example: "h1:443:c1:8443,,h2:80:c2:8080" yields two entries; the empty piece between the
      // commas is skipped, and entries reach libcurl unchecked.
      while (!rest.empty()) {
        const std::size_t comma = rest.find(',');
        const std::string entry(rest.substr(0, comma));
        if (!entry.empty()) result.connect_to = curl_slist_append(result.connect_to, entry.c_str());
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
      }
    }
    if (const char* ca = std::getenv("KESTREL_CA_FILE")) result.ca_file = ca;
    return result;
  }();
  return routing;
}

std::size_t AppendToMemory(char* data, std::size_t size, std::size_t count, void* context) {
  auto* sink = static_cast<std::pair<MemoryResult*, std::size_t>*>(context);
  const std::size_t length = size * count;
  // Example: with a cap of 1000 bytes, 900 held and a 200-byte chunk, 1100 exceeds the cap, so
  // over_cap is set and the body keeps its 900 bytes.
  if (sink->first->body.size() + length > sink->second) {
    sink->first->over_cap = true;
    return 0;  // ends the transfer with a write error
  }
  sink->first->body.append(data, length);
  return length;
}

}  // namespace

// Any non-zero return makes libcurl abort the transfer, so once TransfersCalledOff is true each
// call ends its transfer with CURLE_ABORTED_BY_CALLBACK.
int EndWhenCalledOff(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t) { return TransfersCalledOff() ? 1 : 0; }

HeaderList MakeHeaderList(const std::vector<std::string>& lines) {
  curl_slist* list = nullptr;
  for (const std::string& line : lines) {
    curl_slist* grown = curl_slist_append(list, line.c_str());
    // On a failed append libcurl returns null and leaves the list as it was, so the lines added so
    // far are kept; no lines at all give a null list.
    if (!grown) break;
    list = grown;
  }
  return HeaderList(list);
}

Easy NewTransfer(const std::string& url, Redirects redirects, const TransferLimits& limits) {
  InitialiseLibcurlOnce();
  Easy easy(curl_easy_init());
  if (!easy) return easy;
  CURL* e = easy.get();
  curl_easy_setopt(e, CURLOPT_URL, url.c_str());
  curl_easy_setopt(e, CURLOPT_USERAGENT, kUserAgent);
  // NOSIGNAL keeps libcurl's timeouts from using signals, which matters with transfers on several
  // threads.
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT, limits.connect_timeout_seconds);
  // libcurl calls this during connects, handshakes and silences too, so the exit can end any
  // transfer within about a second (a transfer with a progress of its own checks it as well).
  curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, EndWhenCalledOff);
  const HostRouting& routing = Routing();
  // The same list serves every handle, and libcurl does not copy it, which is why it is never
  // freed.
  if (routing.connect_to) curl_easy_setopt(e, CURLOPT_CONNECT_TO, routing.connect_to);
  if (!routing.ca_file.empty()) curl_easy_setopt(e, CURLOPT_CAINFO, routing.ca_file.c_str());
  if (redirects != Redirects::kNone) {
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    // kNone leaves libcurl's default of not following; otherwise the hop count comes from the
    // limits and REDIR_PROTOCOLS bounds the schemes a redirect may switch to.
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, limits.automatic_redirect_limit);
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR,
                     redirects == Redirects::kFollowHttpsOnly ? "https" : "http,https");
  }
  return easy;
}

long ResponseStatus(CURL* easy) {
  long status = 0;
  curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
  return status;
}

MemoryResult FetchIntoMemory(const MemoryRequest& request) {
  MemoryResult result;
  const TransferLimits limits = CurrentTransferLimits();
  Easy easy = NewTransfer(request.url, request.redirects, limits);
  if (!easy) {
    result.code = CURLE_FAILED_INIT;
    return result;
  }
  CURL* e = easy.get();
  HeaderList headers = MakeHeaderList(request.headers);
  // headers lives until return, past curl_easy_perform, since libcurl keeps only the pointer.
  if (headers) curl_easy_setopt(e, CURLOPT_HTTPHEADER, headers.get());
  if (request.tls12_only) {
    curl_easy_setopt(e, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2) | static_cast<long>(CURL_SSLVERSION_MAX_TLSv1_2));
  }
  if (request.with_credentials) {
    curl_easy_setopt(e, CURLOPT_USERNAME, request.user.c_str());
    curl_easy_setopt(e, CURLOPT_PASSWORD, request.password.c_str());
    curl_easy_setopt(e, CURLOPT_HTTPAUTH, CURLAUTH_BASIC | CURLAUTH_DIGEST);
  }
  // Aborts when fewer than 1 byte per second arrives for memory_stall_seconds in a row; TIMEOUT
  // bounds the whole transfer.
  curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, limits.memory_stall_seconds);
  curl_easy_setopt(e, CURLOPT_TIMEOUT, limits.memory_total_seconds);
  // The sink pairs the result with the cap; both live on this stack frame, which holds because
  // curl_easy_perform runs the whole transfer before it returns.
  std::pair<MemoryResult*, std::size_t> sink(&result, limits.max_memory_body_bytes);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, AppendToMemory);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, &sink);
  result.code = curl_easy_perform(e);
  result.status = ResponseStatus(e);
  char* content_type = nullptr;
  // The Content-Type string belongs to the handle, so it is copied before easy is cleaned up at
  // return.
  if (curl_easy_getinfo(e, CURLINFO_CONTENT_TYPE, &content_type) == CURLE_OK && content_type) {
    result.content_type = content_type;
  }
  return result;
}

}  // namespace kestrel::net_internal
