#pragma once

#include <QString>

#include <memory>

class QLockFile;

namespace krb {

// Keeps a second copy of the program from running for the same user: a lock file named
// after the instance ("KRX") in the user's runtime folder. A lock left behind by a run
// that crashed (its process is gone) is taken over instead of blocking every later start.
class SingleInstance
{
public:
    // folder empty: the user's runtime folder, or the temporary folder when there is none.
    explicit SingleInstance(const QString& name = QStringLiteral("KRX"),
                            const QString& folder = {});
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // True when this object now holds the lock (also when it held it already). False when
    // a running process holds it; nothing is written then.
    bool tryAcquire();
    void release();
    bool held() const;

    QString lockPath() const { return m_path; }

    // The folder used when none is given.
    static QString defaultFolder();

private:
    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
};

}  // namespace krb
