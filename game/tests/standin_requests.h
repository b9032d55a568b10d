// Requests to an in-process stand-in service as its route tests send them:
// JSON bodies, a bearer token when one is given.
#pragma once

#include <string>

#include "eng/http.h"
#include "eng/json.h"
#include "tests/quas_standin/standin.h"

namespace standintest {

inline eng::net::HttpResponse request(const tlntest::QuasStandin& standin, const char* method,
                                      const std::string& path, const std::string& body,
                                      const std::string& token = {}, int timeout = 30)
{
    eng::net::HttpRequest r;
    r.method = method;
    r.url = standin.base() + path;
    r.headers.emplace_back("Content-Type", "application/json");
    if (!token.empty()) r.headers.emplace_back("Authorization", "Bearer " + token);
    r.body = body;
    r.timeout = timeout;
    return eng::net::http_request(r);
}

inline eng::json::Value json_of(const eng::net::HttpResponse& r)
{
    eng::json::Value v;
    eng::json::parse(r.body, v);
    return v;
}

} // namespace standintest
