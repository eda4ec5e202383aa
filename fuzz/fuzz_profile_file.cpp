// Profile files (KRB.INI): any bytes load; a value the file accepts reads back as given
// after saving, and every other line keeps its value.
#include "platform/profile_file.h"

#include <QDir>
#include <QFile>

#include <cstdint>
#include <cstdlib>
#include <unistd.h>

namespace {

QString scratch(const char* name)
{
    // Memory-backed where there is such a folder: saving syncs the file.
    const QDir folder(QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm")
                                                               : QDir::tempPath());
    return folder.filePath(QStringLiteral("karuneda-fuzz-%1-%2.ini")
                                     .arg(::getpid())
                                     .arg(QString::fromLatin1(name)));
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace krb;
    static const QString in = scratch("in");
    static const QString out = scratch("out");
    static const struct Cleanup {
        ~Cleanup()
        {
            QFile::remove(in);
            QFile::remove(out);
        }
    } cleanup;
    writeFile(in, QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    ProfileFile file;
    if (!file.load(in)) std::abort();
    const QString before = file.value(QStringLiteral("SIZE"), QStringLiteral("WIDTH"));
    const QString value = QStringLiteral("D:\\\\KRB\\\\データ");
    if (!file.setValue(QStringLiteral("DIR"), QStringLiteral("BUPDIR"), value)) return 0;
    if (!file.save(out)) std::abort();
    ProfileFile back;
    if (!back.load(out)) std::abort();
    if (back.value(QStringLiteral("DIR"), QStringLiteral("BUPDIR")) != value) std::abort();
    if (back.value(QStringLiteral("SIZE"), QStringLiteral("WIDTH")) != before) std::abort();
    return 0;
}
