#pragma once
// Fetching one result file to disk.
#include <string>

#include "app/result.hpp"
#include "meshy/context.hpp"
#include "meshy/http_client.hpp"

// Streams the answer to url into target + ".part" and renames it to target
// when complete; an answer other than 200 touches no file, and a copy that
// fails removes the ".part" file, so an older target stays as it was.
Result<> download(const Context& ctx, WebClient& client, const std::string& url, const std::string& target);
