#pragma once

#include "platform/system_error.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <memory>

namespace krb {

// One open file of a DurableStorage. What is written is durable only after a sync.
class DurableFile
{
public:
    virtual ~DurableFile() = default;

    virtual SystemResult<qint64> size() = 0;
    // Writes all of data at offset (resuming after interrupted and partial writes).
    virtual SystemError writeAt(qint64 offset, const char* data, size_t size) = 0;
    // Makes what was written durable, with what it takes to read it back (the length), but
    // not the rest of the file's metadata (fdatasync).
    virtual SystemError syncData() = 0;
    // Makes the file durable with all of its metadata (fsync).
    virtual SystemError syncAll() = 0;
    virtual SystemError truncate(qint64 length) = 0;
    // The file is closed whatever this says; an error is a write the system lost.
    virtual SystemError close() = 0;
};

// A whole file's bytes for reading (mapped where the system can), valid while this lives.
class FileContents
{
public:
    FileContents() = default;
    FileContents(const char* data, size_t size, std::shared_ptr<const void> keeper)
        : m_data(data), m_size(size), m_keeper(std::move(keeper))
    {
    }
    static FileContents of(const QByteArray& bytes);

    const char* data() const { return m_data; }
    size_t size() const { return m_size; }

private:
    const char* m_data = nullptr;
    size_t m_size = 0;
    std::shared_ptr<const void> m_keeper;  // what holds the bytes
};

// The files the table engine keeps durable (the table files and the journal), and the few
// operations on them and their folder it relies on. The system's storage is the one in
// use; a test may put another in its place (StorageOverride) to see every write and sync
// or to make one of them fail.
class DurableStorage
{
public:
    virtual ~DurableStorage() = default;

    // An existing file, for reading and writing.
    virtual SystemResult<std::unique_ptr<DurableFile>> openExisting(const QString& path) = 0;
    // A new file for writing; Cause::Exists when the name is taken.
    virtual SystemResult<std::unique_ptr<DurableFile>> createNew(const QString& path) = 0;
    // The file for writing, emptied, made when missing.
    virtual SystemResult<std::unique_ptr<DurableFile>> createOrEmpty(const QString& path) = 0;
    // The bytes of a regular file; Cause::NotFound when it is missing, Cause::NotAFile for a
    // folder, device or pipe (never opened: a pipe would wait for a writer).
    virtual SystemResult<FileContents> readWhole(const QString& path) = 0;
    virtual bool exists(const QString& path) = 0;

    // Renames from to `to` in one step, replacing a file of that name: whoever opens `to`
    // finds the old file or the new one, never neither.
    virtual SystemError replace(const QString& from, const QString& to) = 0;
    // Gives the file `from` the further name `to` (which must not exist): a link where the
    // file system has them, else a copy.
    virtual SystemError linkOrCopy(const QString& from, const QString& to) = 0;
    virtual SystemError remove(const QString& path) = 0;
    // Makes the names in the folder (files made, renamed, removed) durable.
    virtual SystemError syncFolder(const QString& folder) = 0;
};

// The storage in use: the system's, unless a StorageOverride lives.
DurableStorage& durableStorage();
// The operating system's own files.
DurableStorage& systemStorage();

// Puts another storage in use while it lives (tests); the previous one comes back after.
class StorageOverride
{
public:
    explicit StorageOverride(DurableStorage& storage);
    ~StorageOverride();
    StorageOverride(const StorageOverride&) = delete;
    StorageOverride& operator=(const StorageOverride&) = delete;

private:
    DurableStorage* m_previous;
};

}  // namespace krb
