// SPDX-License-Identifier: GPL-3.0-or-later
#include "HttpRequest.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace check {

namespace {

// Makes one blocking request with a libcurl handle created and freed within the call. While
// curl_easy_perform runs, it calls back into this code: readBody hands out the upload piece by
// piece, keepBody gathers the answer and progress polls the cancel flag. The callbacks reach the
// request's data only through the pointers set as options.
struct Upload {
    std::string_view rest;
};

size_t readBody(char *buffer, size_t size, size_t count, void *user)
{
    auto *upload = static_cast<Upload *>(user);
    // With 10 bytes left and room for 4, the calls return 4, 4, 2 and then 0, which libcurl takes
    // as the end.
    const size_t n = std::min(size * count, upload->rest.size());
    upload->rest.copy(buffer, n);
    upload->rest.remove_prefix(n);
    return n;
}

size_t keepBody(char *data, size_t size, size_t count, void *user)
{
    static_cast<std::string *>(user)->append(data, size * count);
    // Any other count would make libcurl abort the transfer as a write error.
    return size * count;
}

int progress(void *user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    const auto *cancel = static_cast<const std::atomic<bool> *>(user);
    // A nonzero result aborts the transfer, which then ends as a transport error.
    return cancel && cancel->load() ? 1 : 0;
}

}  // namespace

HttpResponse httpRequest(HttpMethod method, const std::string &url, std::string_view body,
                         std::chrono::milliseconds timeout, const std::atomic<bool> *cancel)
{
    // Not thread-safe itself; once for the process.
    static std::once_flag initialised;
    std::call_once(initialised, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

    HttpResponse response;
    const std::unique_ptr<CURL, void (*)(CURL *)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl) {
        response.error = "cannot start an HTTP request";
        return response;
    }
    char error[CURL_ERROR_SIZE] = "";
    Upload upload{body};
    CURL *c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_NETRC, long(CURL_NETRC_OPTIONAL));
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, long(timeout.count()));
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, keepBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &response.body);
    // Progress calls are off by default; without this line the cancel flag would not be polled.
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, progress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, cancel);
    if (method == HttpMethod::Put) {
        curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(c, CURLOPT_READFUNCTION, readBody);
        curl_easy_setopt(c, CURLOPT_READDATA, &upload);
        curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, curl_off_t(body.size()));
    }
    const CURLcode result = curl_easy_perform(c);
    // A status such as 404 still arrives as CURLE_OK, so it is left to ok() to judge.
    if (result != CURLE_OK) {
        // libcurl may leave the buffer empty, hence the general text for the code.
        response.error = error[0] != '\0' ? error : curl_easy_strerror(result);
        return response;
    }
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &response.status);
    return response;
}

}  // namespace check
