/*
 * Keeps the process-wide list of sessions and, in each session, the databases that cursors find by
 * name. Opening a cursor goes through AcquireDatabase, which finds or creates the database,
 * connects it, counts the cursor and then checks access; ReleaseDatabase undoes this and
 * disconnects or frees the database after its last cursor. One mutex guards the session list and
 * the changes to each session's database lists.
 */
#include "leafdb/leaf_session.h"

#include "leafdb/leaf_database.h"
#include "leafdb/leaf_table.h"
#include "leafdb/text_compare.h"

#include <algorithm>
#include <mutex>

namespace folivo::leafdb {

namespace {

// The mutex is recursive because Deactivate holds it while databases are destroyed, and these call
// back into Unregister on the same thread. The list does not own the sessions.
struct TSessionList {
    std::recursive_mutex mutex;
    std::vector<TLeafSession*> sessions;
};

// Never destroyed: sessions with static lifetime may leave it during exit.
TSessionList& Sessions() {
    static TSessionList* const list = new TSessionList;
    return *list;
}

} // namespace

TLeafSession::TLeafSession(std::string sessionName) : m_name(std::move(sessionName)) {
    TSessionList& list = Sessions();
    // Held from the check to the insertion, so two sessions cannot both find the same name free.
    std::lock_guard guard(list.mutex);
    const bool taken =
        std::any_of(list.sessions.begin(), list.sessions.end(),
                    [&](const TLeafSession* s) { return SameNameLocale(s->m_name, m_name); });
    if (m_name.empty() || taken)
        throw LeafDBException(FormatMessage("Invalid session name %s", m_name));
    list.sessions.push_back(this);
}

TLeafSession::~TLeafSession() {
    // Deactivate passes on a failed close, and an exception leaving a destructor would end the
    // program.
    try {
        Deactivate();
    } catch (const std::exception&) {
        // A failed final write has nobody to report to here.
    }
    TSessionList& list = Sessions();
    std::lock_guard guard(list.mutex);
    std::erase(list.sessions, this);
}

TLeafSession& TLeafSession::Default() {
    static TLeafSession session("Default");
    return session;
}

TLeafSession& TLeafSession::Find(std::string_view sessionName) {
    if (sessionName.empty())
        return Default();
    Default(); // make sure it is in the list
    TSessionList& list = Sessions();
    std::lock_guard guard(list.mutex);
    for (TLeafSession* s : list.sessions)
        if (SameNameLocale(s->m_name, sessionName))
            return *s;
    throw LeafDBException(FormatMessage("Invalid session name %s", std::string(sessionName)));
}

void TLeafSession::SetLockRetryCount(int count) {
    // A count of -5 becomes 0, which means retrying without end, so a negative value does not
    // switch the waiting off.
    m_lockRetryCount = std::max(0, count);
}

void TLeafSession::SetLockWaitTime(int milliseconds) {
    m_lockWaitTime = std::max(0, milliseconds);
}

TLeafDatabase* TLeafSession::FindDatabase(std::string_view databaseName) const {
    // Databases that have no name yet are registered too, so an empty name must not match one of
    // them.
    if (databaseName.empty())
        return nullptr;
    std::lock_guard guard(Sessions().mutex);
    // Exact names first: the common case costs no collation.
    for (TLeafDatabase* db : m_databases)
        if (db->DatabaseName() == databaseName)
            return db;
    for (TLeafDatabase* db : m_databases)
        if (!db->DatabaseName().empty() && SameNameLocale(db->DatabaseName(), databaseName))
            return db;
    return nullptr;
}

void TLeafSession::Deactivate() {
    std::lock_guard guard(Sessions().mutex);
    // Moved to a local list first, so m_temporary is already empty when the destructors call back
    // into the session.
    std::vector<std::unique_ptr<TLeafDatabase>> temporary = std::move(m_temporary);
    m_temporary.clear();
    temporary.clear(); // frees them (they leave m_databases)
    std::exception_ptr error;
    // Walks a copy, so the loop stays valid if a close changes m_databases. The first error is
    // kept and thrown only after each database had its turn.
    for (TLeafDatabase* db : std::vector<TLeafDatabase*>(m_databases)) {
        try {
            db->Close();
        } catch (...) {
            if (!error)
                error = std::current_exception();
        }
    }
    if (error)
        std::rethrow_exception(error);
}

void TLeafSession::Register(TLeafDatabase& database) {
    std::lock_guard guard(Sessions().mutex);
    m_databases.push_back(&database);
}

void TLeafSession::Unregister(TLeafDatabase& database) {
    std::lock_guard guard(Sessions().mutex);
    std::erase(m_databases, &database);
}

TLeafDatabase& TLeafSession::AcquireDatabase(TLeafTable& cursor, const std::string& databaseName,
                                             TLeafDBMediumType mediumType) {
    TLeafDatabase* db = FindDatabase(databaseName);
    if (!db) {
        auto temporary = std::make_unique<TLeafDatabase>();
        if (this != &Default())
            temporary->SetSessionName(m_name);
        temporary->SetTemporary(true);
        temporary->SetMediumType(mediumType);
        temporary->SetDatabaseName(databaseName);
        temporary->SetKeepConnection(m_keepConnections);
        // Taken before the move below; moving the unique_ptr leaves the object where it is, so db
        // stays valid.
        db = temporary.get();
        std::lock_guard guard(Sessions().mutex);
        m_temporary.push_back(std::move(temporary));
    }
    try {
        if (!db->Connected())
            db->Open();
        db->AddClient(cursor);
    } catch (...) {
        // The cursor may not be counted yet, so ReleaseDatabase does not fit here. A database that
        // other cursors use is left alone.
        if (db->IsTemporary() && db->ClientCount() == 0)
            FreeTemporary(*db);
        throw;
    }
    try {
        db->CheckAccess();
    } catch (...) {
        // The cursor is a client by now, so the full release applies: after a cancelled prompt a
        // temporary database goes from 1 client to 0 and is freed.
        ReleaseDatabase(cursor, *db);
        throw;
    }
    return *db;
}

void TLeafSession::ReleaseDatabase(TLeafTable& cursor, TLeafDatabase& database) {
    // A batch keeps the connection (and its lock) until it ends.
    if (database.RemoveClient(cursor) > 0 || database.KeepConnection() || database.InBatch())
        return;
    if (database.IsTemporary())
        FreeTemporary(database);
    else
        database.Close();
}

void TLeafSession::FreeTemporary(TLeafDatabase& database) {
    // Declared outside the block so that it outlives the guard. The caller's reference is dead
    // once this method returns.
    std::unique_ptr<TLeafDatabase> owned;
    {
        std::lock_guard guard(Sessions().mutex);
        const auto it = std::find_if(
            m_temporary.begin(), m_temporary.end(),
            [&](const std::unique_ptr<TLeafDatabase>& p) { return p.get() == &database; });
        // A database that is not in the temporary list is not the session's to free.
        if (it == m_temporary.end())
            return;
        owned = std::move(*it);
        m_temporary.erase(it);
    }
    // Destroyed outside the lock: it disconnects and leaves the session.
}

} // namespace folivo::leafdb
