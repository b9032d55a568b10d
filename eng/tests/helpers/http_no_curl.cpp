// Points the libcurl loader at the one library name given on the command
// line, then makes requests from several threads and through a pool and
// prints each result's error on a line of its own, then "done". Run as its
// own process because the loader settles once per process.
#include "eng/http.h"

#include <cstdio>
#include <thread>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    eng::net::set_curl_library_names({argv[1]});

    eng::net::HttpRequest request;
    request.url = "https://127.0.0.1:9/";
    std::vector<std::string> errors(4);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < errors.size(); ++i)
        threads.emplace_back([&, i] { errors[i] = eng::net::http_request(request).error; });
    for (std::thread& t : threads) t.join();

    eng::net::HttpPool pool;
    pool.start(2);
    for (int i = 0; i < 3; ++i)
        pool.submit(request, [&](eng::net::HttpResponse r) {
            errors.push_back(r.status == 0 ? r.error : "status was not 0");
        });
    pool.drain(10.0);
    pool.stop();

    std::printf("loaded %d\n", eng::net::load_curl() ? 1 : 0);
    for (const std::string& e : errors) std::printf("%s\n", e.c_str());
    // The rest of the system goes on: the URL gate needs no libcurl.
    std::printf("gate %d\n", eng::net::check_url("http://localhost:8080/x") ? 1 : 0);
    std::printf("done\n");
    return 0;
}
