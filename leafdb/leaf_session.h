// TLeafSession: the open databases of a process by name.
//
// One session named "Default" exists for the whole process (TLeafSession::Default()); every
// database and cursor of this system uses it. Further sessions may be created; each
// registers itself in the process-wide session list for its lifetime.
//
// Ownership: a TLeafDatabase created by a caller belongs to the caller and only registers
// with its session. A database that the session creates for a cursor naming no database
// (a "temporary" database) belongs to the session and is freed when its last cursor closes,
// or when the session is deactivated or destroyed.
//
// The password prompt needs a window, which this library has not: the applications install
// a login handler. Without one, an encrypted database opened without a password is refused
// with "Access denied".
//
// Threading: the engine is used from one thread; the session list is guarded by a
// process-wide mutex.
#pragma once

#include "leafdb/leafdb_error.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace folivo::leafdb {

class TLeafDatabase;
class TLeafTable;

enum class TLeafDBMediumType { mtDisk, mtMemory };

// A silent abort (the user cancelled a prompt): callers stop what they were doing and do not
// report it.
class LeafDBAbortException : public LeafDBException {
public:
    LeafDBAbortException() : LeafDBException("Operation aborted") {}
};

// Asks for the password of the database file fileName. True with the entered password on
// OK; false on Cancel.
using TLeafDBLoginHandler = std::function<bool(const std::string& fileName, std::string& password)>;

class TLeafSession {
public:
    static constexpr int kDefaultLockRetryCount = 20;
    static constexpr int kDefaultLockWaitTime = 100; // milliseconds

    // Registers the session; "Invalid session name %s" for an empty name or one already in
    // use.
    explicit TLeafSession(std::string sessionName);
    // Frees the temporary databases and disconnects the others. The caller's databases and
    // cursors of a session must not outlive it.
    ~TLeafSession();
    TLeafSession(const TLeafSession&) = delete;
    TLeafSession& operator=(const TLeafSession&) = delete;

    // The process-wide session "Default".
    static TLeafSession& Default();
    // The session of a name (empty: the default session); "Invalid session name %s" when
    // none has it.
    static TLeafSession& Find(std::string_view sessionName);

    const std::string& SessionName() const { return m_name; }
    bool KeepConnections() const { return m_keepConnections; }
    void SetKeepConnections(bool keep) { m_keepConnections = keep; }
    int LockRetryCount() const { return m_lockRetryCount; }
    int LockWaitTime() const { return m_lockWaitTime; }
    // Negative values are stored as 0. LockRetryCount 0 retries without end.
    void SetLockRetryCount(int count);
    void SetLockWaitTime(int milliseconds);

    void SetLoginHandler(TLeafDBLoginHandler handler) { m_loginHandler = std::move(handler); }
    const TLeafDBLoginHandler& LoginHandler() const { return m_loginHandler; }

    // The database of a name, compared without regard to case by the locale's rules.
    TLeafDatabase* FindDatabase(std::string_view databaseName) const;
    const std::vector<TLeafDatabase*>& Databases() const { return m_databases; }
    // Frees every temporary database and disconnects the others.
    void Deactivate();

    // ---- Used by TLeafDatabase and TLeafTable ----
    void Register(TLeafDatabase& database);
    void Unregister(TLeafDatabase& database);
    // Finds or creates (temporary) the database a cursor names, connects it, counts the
    // cursor as a client and checks access. On failure the database is released again.
    // LeafDBAbortException when the user cancels the password prompt.
    TLeafDatabase& AcquireDatabase(TLeafTable& cursor, const std::string& databaseName,
                                   TLeafDBMediumType mediumType);
    // The cursor is done with the database: it may be disconnected or (temporary) freed.
    void ReleaseDatabase(TLeafTable& cursor, TLeafDatabase& database);
    // Frees a temporary database that has no clients (when another takes its name).
    void FreeTemporary(TLeafDatabase& database);

private:
    std::string m_name;
    bool m_keepConnections = false;
    int m_lockRetryCount = kDefaultLockRetryCount;
    int m_lockWaitTime = kDefaultLockWaitTime;
    TLeafDBLoginHandler m_loginHandler;
    std::vector<TLeafDatabase*> m_databases;
    std::vector<std::unique_ptr<TLeafDatabase>> m_temporary;
};

} // namespace folivo::leafdb
