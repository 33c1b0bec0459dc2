/*
 * Builds a JSON object of all saved values, either straight from an in-memory store or by reading
 * the store's SQLite file through a second, read-only connection. Both ways pass floats through
 * tidyFloat, so they print alike.
 */
#include "tools/store_listing.h"

#include <sqlite3.h>

#include <variant>

#include "services/memory_prefs.h"
#include "tools/field_values.h"
#include "tools/headless_host.h"

namespace tools {
namespace {
nlohmann::ordered_json listFile(const std::string& path) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        // A failed open can still leave a handle to release, and closing null does nothing.
        sqlite3_close(db);
        return nullptr;
    }
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT key, value FROM prefs ORDER BY key", -1, &st, nullptr) == SQLITE_OK) {
        while (sqlite3_step(st) == SQLITE_ROW) {
            std::string key = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            switch (sqlite3_column_type(st, 1)) {
                case SQLITE_INTEGER:
                    out[key] = sqlite3_column_int64(st, 1);
                    break;
                // The game stores floats; print them as the float they are.
                case SQLITE_FLOAT:
                    out[key] = tidyFloat(static_cast<float>(sqlite3_column_double(st, 1)));
                    break;
                default: {
                    const unsigned char* t = sqlite3_column_text(st, 1);
                    // A NULL value has no text and is listed as an empty string.
                    out[key] = t ? std::string(reinterpret_cast<const char*>(t)) : std::string();
                }
            }
        }
    } else {
        // A failed query gives null, while an empty table gives an empty object.
        out = nullptr;
    }
    // The statement must go first: sqlite3_close refuses a connection that still has one.
    sqlite3_finalize(st);
    sqlite3_close(db);
    return out;
}
}  // namespace

nlohmann::ordered_json listStore(HeadlessHost& host) {
    if (services_impl::MemoryPrefs* mem = host.memoryPrefs()) {
        nlohmann::ordered_json out = nlohmann::ordered_json::object();
        for (auto& [key, value] : mem->values()) {
            auto& slot = out[key];
            if (auto* f = std::get_if<float>(&value))
                slot = tidyFloat(*f);
            else
                std::visit([&slot](auto& x) { slot = x; }, value);
        }
        return out;
    }
    if (host.storeFile().empty()) return nullptr;
    // Without the flush, writes still pending in the store would be absent from the file.
    host.prefs().flush();
    return listFile(host.storeFile());
}

}  // namespace tools
