// Every key of a save store with its value, for `dump`: read back from the
// store's file after a flush, since the store itself only answers for keys it is asked about.
#pragma once

#include <nlohmann/json.hpp>

class PrefsStore;

namespace tools {

// An object of key: value (numbers and texts as stored); null when the store cannot be listed.
nlohmann::ordered_json listStore(PrefsStore& store);

}  // namespace tools
