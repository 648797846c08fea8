// KeyboardDB::Transaction: all-or-nothing writes of several rows.
#include "app/storage/KeyboardDB.h"

namespace Quillon {

KeyboardDB::Transaction::Transaction(KeyboardDB& database)
    : m_database(database), m_lock(database.m_lock) {
    // BEGIN fails inside another transaction; this one then stays inactive
    // rather than commit or roll back work that is not its own.
    m_active = m_database.m_database.IsOpen() && m_database.m_database.Exec("BEGIN") == kSQLiteOk;
}

KeyboardDB::Transaction::~Transaction() {
    if (m_active) {
        m_database.m_database.Exec("ROLLBACK");
    }
}

bool KeyboardDB::Transaction::Commit() {
    if (!m_active) {
        return false;
    }
    m_active = false;
    if (m_database.m_database.Exec("COMMIT") == kSQLiteOk) {
        return true;
    }
    m_database.m_database.Exec("ROLLBACK");
    return false;
}

} // namespace Quillon
