// Small pieces shared by the files that talk to the index's SQLite file.
#pragma once

#include <atomic>
#include <string>

#include <sqlite3.h>

namespace telvo::platform::sqliteindex {

// Extended result codes keep the primary code in the low byte: SQLITE_CORRUPT_VTAB, 267, masks to
// 11, SQLITE_CORRUPT.
inline bool isDamage(int code) {
    int primary = code & 0xFF;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// Progress handler callback: a nonzero return makes the running step fail with SQLITE_INTERRUPT.
inline int cancelCheck(void* flag) {
    return static_cast<const std::atomic<bool>*>(flag)->load(std::memory_order_relaxed) ? 1 : 0;
}

// SQLITE_STATIC means no copy is taken: text must outlive the binding unchanged.
inline void bindText(sqlite3_stmt* statement, int index, const std::string& text) {
    sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
}

inline std::string columnText(sqlite3_stmt* statement, int column) {
    // The text is fetched before its length, since the fetch may convert the value. Using the
    // length keeps embedded zero bytes.
    const unsigned char* text = sqlite3_column_text(statement, column);
    int length = sqlite3_column_bytes(statement, column);
    return text != nullptr ? std::string(reinterpret_cast<const char*>(text), length)
                           : std::string();
}

// One prepared statement that is finalised whatever way the search leaves.
class Query {
  public:
    Query(sqlite3* db, const std::string& sql) {
        m_code = sqlite3_prepare_v2(db, sql.c_str(), -1, &m_statement, nullptr);
    }
    // After a failed prepare the pointer is null, which sqlite3_finalize ignores.
    ~Query() { sqlite3_finalize(m_statement); }
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;
    bool ok() const { return m_code == SQLITE_OK; }
    sqlite3_stmt* get() { return m_statement; }

  private:
    sqlite3_stmt* m_statement = nullptr;
    int m_code = SQLITE_OK;
};

}  // namespace telvo::platform::sqliteindex
