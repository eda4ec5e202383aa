#pragma once

#include <QDateTime>
#include <QString>

#include <memory>
#include <optional>

namespace krb {

class LockFile;

// One lock per table folder, so that only one writer works on the table files at a time
// and readers never see a file being replaced. Writers (the program from loading to the end
// of its exit save, krbtool commands that change files) take it exclusive; commands that
// only read take it shared. The lock is a LockFile, KRB.LOCK in the folder: the system
// drops it when the holder's process ends, so a crashed holder never blocks anyone.
// The exclusive holder writes who it is into that file, for the message a refused writer
// shows; the file is emptied on release and never deleted (deleting it would let two
// processes lock two different files of the same name).
class FolderLock
{
public:
    enum class Mode { Shared, Exclusive };
    enum class Result {
        Acquired,  // held now (also when this object held it already in that mode)
        Busy,      // another holder has it; message() names it
        Failed,    // the lock file could not be opened or created; message() says why
    };
    struct Holder
    {
        QString role;  // "カルネダ", "krbtool import", ...
        QString pc;
        QString user;
        QDateTime since;
        qint64 pid = 0;
    };

    // role names this holder in the messages other holders show.
    FolderLock(const QString& folder, const QString& role);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // Never waits: another holder in a conflicting mode is Busy at once.
    Result acquire(Mode mode);
    void release();
    bool held() const { return m_file != nullptr; }

    // After Busy or Failed: the text to show the user.
    QString message() const { return m_message; }
    // After Busy: the exclusive holder, when the lock file names a live one.
    std::optional<Holder> holder() const { return m_holder; }

    QString path() const { return m_path; }
    static QString fileName() { return QStringLiteral("KRB.LOCK"); }

private:
    QString m_folder;
    QString m_path;
    QString m_role;
    std::unique_ptr<LockFile> m_file;
    Mode m_mode = Mode::Shared;
    QString m_message;
    std::optional<Holder> m_holder;

    void writeHolder();
    std::optional<Holder> readHolder(LockFile& file) const;
};

}  // namespace krb
