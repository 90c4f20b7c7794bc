// The transfers whose body is gathered in memory: text for feeds, directories and searches, bytes
// for the release queries.

#include <algorithm>
#include <string_view>

#include "base/text_scan.h"
#include "base/utf8.h"
#include "net/body_text.h"
#include "net/http.h"
#include "net/transfer.h"

namespace kestrel {
namespace {

using net_internal::FetchIntoMemory;
using net_internal::MemoryRequest;
using net_internal::MemoryResult;
using net_internal::Redirects;

// Bounds FetchReport::preview: only the first 400 body bytes go through BodyToText, and a shorter
// body is taken whole because substr clamps the count.
constexpr std::size_t kPreviewBytes = 400;

// Splits "Name: value\r\nName: value\r\n" into lines, dropping empty ones.
std::vector<std::string> HeaderLines(std::string_view text) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!line.empty()) lines.emplace_back(line);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  }
  return lines;
}

// A failed transfer and one stopped at the size cap both read as "", the same as an empty body.
std::string TextOrEmpty(const MemoryResult& result) {
  return result.ok() ? BodyToText(result.body) : std::string();
}

void FillReport(const MemoryResult& result, FetchReport& report) {
  report.status = static_cast<std::uint32_t>(result.status);
  report.bytes_received = result.body.size();
  report.preview = BodyToText(std::string_view(result.body).substr(0, kPreviewBytes));
  // Past the cap libcurl ends with a write error from the refused chunk, so the cap is tested
  // first to record the real cause; on success error_code keeps whatever the caller's report held.
  if (result.over_cap) {
    report.error_code = CURLE_FILESIZE_EXCEEDED;
  } else if (result.code != CURLE_OK) {
    report.error_code = static_cast<std::uint32_t>(result.code);
  }
  report.error_text = NetErrorText(report.error_code);
}

}  // namespace

std::string NetErrorText(std::uint32_t code) {
  if (code == 0) return {};
  std::string text = curl_easy_strerror(static_cast<CURLcode>(code));
  // Trailing periods, spaces and line breaks are cut from libcurl's message, so one ending in
  // "failed.\n" ends at "failed".
  while (!text.empty() && (text.back() == '.' || text.back() == ' ' || text.back() == '\r' ||
                           text.back() == '\n')) {
    text.pop_back();
  }
  return text;
}

namespace {

// The charset parameter of a Content-Type value ("text/xml; charset=ISO-8859-1"), unquoted.
std::string CharsetOf(std::string_view content_type) {
  // The search runs on a lowered copy so "Charset=" matches too, while the value is cut from the
  // original and keeps its case.
  const std::string lower = AsciiLower(content_type);
  const std::size_t at = lower.find("charset=");
  if (at == std::string::npos) return {};
  // Example: "text/xml; charset=\"ISO-8859-1\"; x=y" skips the 8 characters of "charset=", stops
  // at the next ';' and trims spaces, tabs and quotes to ISO-8859-1.
  std::string_view value = content_type.substr(at + 8);
  value = value.substr(0, value.find(';'));
  return std::string(Trim(value, " \t\""));
}

MemoryResult HttpGetResult(const std::string& url, const std::string& user,
                           const std::string& password, FetchReport* report) {
  // Other schemes are refused before libcurl sees them: CURLE_UNSUPPORTED_PROTOCOL makes ok()
  // false, and the report gets only the error text, no status or preview.
  const bool known_scheme = url.starts_with("https://") || url.starts_with("http://");
  if (!known_scheme) {
    if (report) report->error_text = kUnsupportedSchemeText;
    MemoryResult refused;
    refused.code = CURLE_UNSUPPORTED_PROTOCOL;
    return refused;
  }
  MemoryRequest request;
  request.url = url;
  // Credentials are set only when either one is non-empty; both empty means a request without
  // authentication.
  request.with_credentials = !user.empty() || !password.empty();
  request.user = user;
  request.password = password;
  MemoryResult result = FetchIntoMemory(request);
  if (report) FillReport(result, *report);
  return result;
}

}  // namespace

std::string HttpGet(const std::string& url, const std::string& user, const std::string& password,
                    FetchReport* report) {
  return TextOrEmpty(HttpGetResult(url, user, password, report));
}

HttpBody HttpGetBody(const std::string& url, const std::string& user, const std::string& password,
                     FetchReport* report) {
  MemoryResult result = HttpGetResult(url, user, password, report);
  if (!result.ok()) return {};
  // The bytes stay undecoded beside the Content-Type charset (empty when none was sent), for the
  // caller to decode; a failure returns a value-initialised HttpBody.
  return {std::move(result.body), CharsetOf(result.content_type)};
}

std::string FetchText(const std::string& url, const std::string& extra_headers) {
  MemoryRequest request;
  request.url = url;
  // The Accept line comes first, then the caller's lines, which may end with or without "\r\n".
  request.headers = HeaderLines("Accept: */*\r\n" + extra_headers);
  return TextOrEmpty(FetchIntoMemory(request));
}

std::string FetchTextSecure(const std::string& url) {
  MemoryRequest request;
  request.url = url;
  request.redirects = Redirects::kFollowHttpsOnly;
  return TextOrEmpty(FetchIntoMemory(request));
}

std::string GitHubApiGet(const std::string& host, const std::string& path, bool secure) {
  MemoryRequest request;
  request.url = (secure ? "https://" : "http://") + host + path;
  request.headers = {"Accept: application/vnd.github.v3+json"};
  // Secure mode pins TLS to 1.2 and lets redirects reach only https; otherwise the URL is plain
  // http and any redirect is followed.
  request.tls12_only = secure;
  request.redirects = secure ? Redirects::kFollowHttpsOnly : Redirects::kFollowAny;
  MemoryResult result = FetchIntoMemory(request);
  return result.ok() ? std::move(result.body) : std::string();
}

bool HttpsGetBytes(const std::string& host, const std::string& path, std::string& out) {
  // Cleared first, so out is empty after any failure; a successful but empty answer also returns
  // false.
  out.clear();
  MemoryRequest request;
  request.url = "https://" + host + path;
  request.redirects = Redirects::kFollowHttpsOnly;
  MemoryResult result = FetchIntoMemory(request);
  if (!result.ok()) return false;
  out = std::move(result.body);
  return !out.empty();
}

}  // namespace kestrel
