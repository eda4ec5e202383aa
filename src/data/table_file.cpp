#include "data/table_file.h"

#include "data/byte_stream.h"
#include "data/table_error.h"
#include "platform/durable_storage.h"
#include "platform/process.h"
#include "platform/sjis.h"

#include <QFileInfo>
#include <QRandomGenerator>

#include <zlib.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <exception>
#include <limits>
#include <thread>

static_assert(std::endian::native == std::endian::little,
              "the table file codec copies little-endian integers directly");

namespace krb {

namespace {

constexpr char kMagic[8] = {'K', 'R', 'B', 'T', 'A', 'B', 'L', 'E'};
// Version 2 records the row order under the CP932 byte comparison of texts and the
// generation after the version; version 1 files (order under UTF-16 comparison, no
// generation) are still read, their order not trusted.
constexpr uint32_t kVersion = 2;
constexpr uint32_t kVersionUtf16Order = 1;
// Null flag of a column block.
constexpr uint8_t kNoNull = 0;
constexpr uint8_t kSomeNull = 1;  // a bitmap follows
constexpr uint8_t kAllNull = 2;   // nothing follows

[[noreturn]] void fail(const QString& name, const QString& why)
{
    throw TableError(TableError::Kind::File, QStringLiteral("%1: %2").arg(name, why));
}

// Integers are stored as offsets from the column's minimum in the narrowest width.
uint8_t widthFor(uint64_t span)
{
    if (span <= 0xFF) return 1;
    if (span <= 0xFFFF) return 2;
    if (span <= 0xFFFFFFFFull) return 4;
    return 8;
}

template <typename Word, typename Get>
void packAs(char* p, size_t n, int64_t lo, Get value)
{
    for (size_t i = 0; i < n; ++i, p += sizeof(Word)) {
        const Word off = Word(uint64_t(value(i)) - uint64_t(lo));
        std::memcpy(p, &off, sizeof(Word));
    }
}

template <typename Get>
void putPacked(ByteWriter& w, size_t n, Get value)
{
    int64_t lo = 0, hi = 0;
    for (size_t i = 0; i < n; ++i) {
        const int64_t v = value(i);
        if (i == 0 || v < lo) lo = v;
        if (i == 0 || v > hi) hi = v;
    }
    const uint8_t width = widthFor(uint64_t(hi) - uint64_t(lo));
    w.put<int64_t>(lo);
    w.put<uint8_t>(width);
    QByteArray& out = w.data();
    const qsizetype start = out.size();
    out.resize(start + qsizetype(n * width));
    char* p = out.data() + start;
    switch (width) {
    case 1: packAs<uint8_t>(p, n, lo, value); break;
    case 2: packAs<uint16_t>(p, n, lo, value); break;
    case 4: packAs<uint32_t>(p, n, lo, value); break;
    default: packAs<uint64_t>(p, n, lo, value); break;
    }
}

// Reads n packed values into out, refusing any that does not fit T, and as damage any
// above `ceiling` (the last text id of a text column). The base is added in unsigned
// arithmetic and an offset that would carry a value past INT64_MAX is refused, so a
// crafted base (INT64_MAX, say) can neither overflow nor wrap.
template <typename T>
void getPacked(ByteReader& r, size_t n, ColumnValues<T>& out, const QString& name,
               int64_t ceiling = std::numeric_limits<int64_t>::max())
{
    const int64_t lo = r.get<int64_t>();
    const uint8_t width = r.get<uint8_t>();
    if (width != 1 && width != 2 && width != 4 && width != 8)
        fail(name, QStringLiteral("ファイルが壊れています。"));
    const char* p = r.take(n * width);
    const uint64_t room = uint64_t(std::numeric_limits<int64_t>::max()) - uint64_t(lo);
    const int64_t min = int64_t(std::numeric_limits<T>::min());
    const int64_t max = int64_t(std::min<uint64_t>(uint64_t(std::numeric_limits<T>::max()),
                                                   uint64_t(std::numeric_limits<int64_t>::max())));
    out.resize(n);
    for (size_t i = 0; i < n; ++i) {
        uint64_t off = 0;
        switch (width) {
        case 1: off = uint8_t(p[i]); break;
        case 2: { uint16_t v; std::memcpy(&v, p + 2 * i, 2); off = v; break; }
        case 4: { uint32_t v; std::memcpy(&v, p + 4 * i, 4); off = v; break; }
        default: std::memcpy(&off, p + 8 * i, 8); break;
        }
        if (off > room) fail(name, QStringLiteral("ファイルが壊れています。"));
        const int64_t v = int64_t(uint64_t(lo) + off);
        if (v < min || v > max)
            fail(name, QStringLiteral("値が項目の範囲を超えています。"));
        if (v > ceiling) fail(name, QStringLiteral("ファイルが壊れています。"));
        out[i] = T(v);
    }
}

// keepValues: store the values even when every one is null, so that the columns always
// take at least a byte a row and a reader can bound the row count by the file's size.
void encodeColumn(ByteWriter& w, const Column& col, const std::vector<uint32_t>& rows,
                  bool keepValues)
{
    const size_t n = rows.size();
    // Room for the widest case (a null bitmap and eight bytes a row), so the buffer grows
    // at most once more, for the texts.
    w.reserve(size_t(w.data().size()) + n * 9 + 64);
    // Most columns hold no null at all: one look at the bitmap words settles it.
    bool anyNull = std::any_of(col.nullBits().begin(), col.nullBits().end(),
                               [](uint64_t w) { return w != 0; });
    if (anyNull) {
        anyNull = false;
        for (uint32_t r : rows)
            if (col.isNull(r)) { anyNull = true; break; }
    }
    std::vector<uint64_t> bits;
    size_t nulls = 0;
    if (anyNull) {
        bits.assign((n + 63) / 64, 0);
        for (size_t i = 0; i < n; ++i) {
            if (col.isNull(rows[i])) {
                bits[i >> 6] |= uint64_t(1) << (i & 63);
                ++nulls;
            }
        }
    }
    if (n > 0 && nulls == n && !keepValues) {
        w.put<uint8_t>(kAllNull);  // nothing else to store
        return;
    }
    w.put<uint8_t>(anyNull ? kSomeNull : kNoNull);
    if (anyNull) w.bytes(bits.data(), bits.size() * 8);
    switch (col.type()) {
    case FieldType::Text: {
        // Only the texts in use, numbered in order of first use.
        std::vector<uint32_t> remap(col.pool().size(), UINT32_MAX);
        std::vector<uint32_t> used{0};
        remap[0] = 0;
        std::vector<uint32_t> ids(n);
        for (size_t i = 0; i < n; ++i) {
            const uint32_t id = anyNull && col.isNull(rows[i]) ? 0 : col.ids()[rows[i]];
            if (remap[id] == UINT32_MAX) {
                remap[id] = uint32_t(used.size());
                used.push_back(id);
            }
            ids[i] = remap[id];
        }
        w.put<uint32_t>(uint32_t(used.size()));
        for (uint32_t id : used) w.put<uint32_t>(uint32_t(col.pool().at(id).size()));
        for (uint32_t id : used) {
            const QString& s = col.pool().at(id);
            w.bytes(s.constData(), size_t(s.size()) * 2);
        }
        putPacked(w, n, [&](size_t i) { return int64_t(ids[i]); });
        break;
    }
    case FieldType::Integer:
        putPacked(w, n, [&](size_t i) { return int64_t(col.ints()[rows[i]]); });
        break;
    case FieldType::DateTime:
    case FieldType::Currency:
        putPacked(w, n, [&](size_t i) { return col.longs()[rows[i]]; });
        break;
    case FieldType::Float:
        for (uint32_t r : rows) w.put<double>(col.doubles()[r]);
        break;
    }
}

void decodeColumn(ByteReader& r, Column& col, const FieldDef& field, uint32_t n, const QString& name)
{
    const QString damaged = QStringLiteral("ファイルが壊れています。");
    const uint8_t anyNull = r.get<uint8_t>();
    if (anyNull > kAllNull) fail(name, damaged);
    ColumnValues<uint64_t>& bits = col.nullBits();
    const size_t words = (size_t(n) + 63) / 64;
    if (anyNull == kAllNull) {
        // Zeros in fresh memory: a column no row has a value in takes no memory until one
        // is written.
        bits.assign(words, ~uint64_t(0));
        switch (col.type()) {
        case FieldType::Text: assignZeros(col.ids(), n, col.ids().capacity()); break;
        case FieldType::Integer: assignZeros(col.ints(), n, col.ints().capacity()); break;
        case FieldType::DateTime:
        case FieldType::Currency: assignZeros(col.longs(), n, col.longs().capacity()); break;
        case FieldType::Float: assignZeros(col.doubles(), n, col.doubles().capacity()); break;
        }
        return;
    }
    if (anyNull == kSomeNull) {
        const char* p = r.take(words * 8);
        bits.resize(words);  // every word is written next
        std::memcpy(bits.data(), p, words * 8);
        // Bits past the last row would make rows that do not exist read as null.
        if (n % 64 != 0 && (bits.back() >> (n % 64)) != 0) fail(name, damaged);
    } else {
        assignZeros(bits, words, bits.capacity());
    }
    switch (col.type()) {
    case FieldType::Text: {
        // At most one entry per row besides the empty text; the lengths are taken from
        // the file before anything is allocated for them.
        const uint32_t count = r.get<uint32_t>();
        if (count == 0 || count - 1 > n) fail(name, damaged);
        const char* lengthBytes = r.take(size_t(count) * 4);
        StringPool& pool = col.pool();
        pool.clear();
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t length;
            std::memcpy(&length, lengthBytes + size_t(i) * 4, 4);
            const char* p = r.take(size_t(length) * 2);
            if (i == 0) {
                if (length != 0) fail(name, damaged);
                continue;
            }
            QString s(qsizetype(length), Qt::Uninitialized);
            std::memcpy(s.data(), p, size_t(length) * 2);
            if (field.size > 0 && sjisByteLength(s) > field.size)
                fail(name, QStringLiteral("項目 '%1' の文字列が長すぎます。").arg(field.name));
            pool.appendUnchecked(std::move(s));
        }
        getPacked(r, n, col.ids(), name, int64_t(count) - 1);
        // Equal texts must share one id: searches compare ids.
        if (!pool.distinct()) fail(name, damaged);
        break;
    }
    case FieldType::Integer: getPacked(r, n, col.ints(), name); break;
    case FieldType::DateTime:
    case FieldType::Currency: getPacked(r, n, col.longs(), name); break;
    case FieldType::Float: {
        const char* p = r.take(size_t(n) * 8);
        col.doubles().resize(n);
        std::memcpy(col.doubles().data(), p, size_t(n) * 8);
        break;
    }
    }
}

// Steps over one column block as decodeColumn would read it, looking only at its sizes, so
// the blocks can be decoded side by side.
void skipColumn(ByteReader& r, FieldType type, uint32_t n, const QString& name)
{
    const uint8_t anyNull = r.get<uint8_t>();
    if (anyNull > kAllNull) fail(name, QStringLiteral("ファイルが壊れています。"));
    if (anyNull == kAllNull) return;
    if (anyNull == kSomeNull) r.take((size_t(n) + 63) / 64 * 8);
    const auto skipPacked = [&] {
        r.get<int64_t>();
        const uint8_t width = r.get<uint8_t>();
        r.take(size_t(n) * width);
    };
    switch (type) {
    case FieldType::Text: {
        const uint32_t count = r.get<uint32_t>();
        if (count == 0 || count - 1 > n) fail(name, QStringLiteral("ファイルが壊れています。"));
        const char* lengthBytes = r.take(size_t(count) * 4);
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t length;
            std::memcpy(&length, lengthBytes + size_t(i) * 4, 4);
            r.take(size_t(length) * 2);
        }
        skipPacked();
        break;
    }
    case FieldType::Integer:
    case FieldType::DateTime:
    case FieldType::Currency: skipPacked(); break;
    case FieldType::Float: r.take(size_t(n) * 8); break;
    }
}

// Decodes every column block of a file into store: found one after the other by their
// sizes, then decoded two at a time (the second on its own thread) for a large table.
// Each block must be used up exactly. Returns the checksum of all the blocks.
uLong decodeColumns(ByteReader& r, ColumnStore& store, uint32_t rows, const QString& name,
                    const QString& truncated)
{
    const FieldDefs& fields = store.fields();
    const int count = store.fieldCount();
    std::vector<std::pair<const char*, size_t>> blocks(static_cast<size_t>(count));
    for (int c = 0; c < count; ++c) {
        const char* start = r.position();
        skipColumn(r, fields[c].type, rows, name);
        blocks[size_t(c)] = {start, size_t(r.position() - start)};
    }
    std::exception_ptr failures[2];
    std::vector<uLong> crcs(static_cast<size_t>(count));
    const auto decodeFrom = [&](int first, int step) {
        try {
            for (int c = first; c < count; c += step) {
                const auto [at, size] = blocks[size_t(c)];
                crcs[size_t(c)] = crc32_z(0L, reinterpret_cast<const Bytef*>(at), size);
                ByteReader block(at, size, truncated);
                decodeColumn(block, store.column(c), fields[c], rows, name);
                if (!block.atEnd()) fail(name, QStringLiteral("ファイルが壊れています。"));
            }
        } catch (...) {
            failures[first] = std::current_exception();
        }
    };
    if (rows >= 4096 && count > 1) {
        std::thread second(decodeFrom, 1, 2);
        decodeFrom(0, 2);
        second.join();
    } else {
        decodeFrom(0, 1);
    }
    for (const std::exception_ptr& f : failures)
        if (f) std::rethrow_exception(f);
    uLong crc = crc32_z(0L, nullptr, 0);
    for (int c = 0; c < count; ++c)
        crc = crc32_combine(crc, crcs[size_t(c)], z_off_t(blocks[size_t(c)].second));
    return crc;
}

// Whether the rows are in order of fields, as the index compares them; a large table is
// checked in two halves side by side.
bool rowsInOrder(const ColumnStore& store, const QStringList& fields)
{
    std::vector<const Column*> columns;
    for (const QString& f : fields) {
        const Column& c = store.column(store.fieldIndex(f));
        if (c.type() == FieldType::Text) c.pool().ranks();  // computed once, before the threads
        columns.push_back(&c);
    }
    const auto inOrder = [&](uint32_t from, uint32_t to) {
        for (uint32_t row = from; row < to; ++row) {
            for (const Column* c : columns) {
                const int r = c->compareRows(row - 1, row);
                if (r < 0) break;
                if (r > 0) return false;
            }
        }
        return true;
    };
    const uint32_t rows = store.rowCount();
    if (rows < 65536) return rows < 2 || inOrder(1, rows);
    const uint32_t middle = rows / 2;
    bool secondHalf = false;
    std::thread second([&] { secondHalf = inOrder(middle, rows); });
    const bool firstHalf = inOrder(1, middle);
    second.join();
    return firstHalf && secondHalf;
}

}  // namespace

void encodeTableTo(const ColumnStore& store, const std::vector<uint32_t>& rows,
                   const QString& indexNames, const PieceWriter& write)
{
    ByteWriter header;
    header.bytes(kMagic, sizeof kMagic);
    header.put<uint32_t>(kVersion);
    const QByteArray folder = store.generation().folder.toRfc4122();
    header.bytes(folder.constData(), size_t(folder.size()));
    header.put<uint64_t>(store.generation().seq);
    header.put<uint32_t>(uint32_t(store.fieldCount()));
    for (const FieldDef& f : store.fields()) {
        header.text(f.name);
        header.put<uint8_t>(uint8_t(f.type));
        header.put<int32_t>(f.size);
    }
    header.text(indexNames);
    header.put<uint64_t>(rows.size());
    const auto crcOf = [](const QByteArray& b) {
        return crc32_z(0L, reinterpret_cast<const Bytef*>(b.constData()), size_t(b.size()));
    };
    uLong crc = crcOf(header.data());
    write(header.data().constData(), size_t(header.data().size()));

    // Columns are encoded two at a time, the second on its own thread, each into a buffer
    // reused for every column of its side, and written as soon as the pair is done: the
    // file is never held whole in memory. The checksum is combined from the pieces'.
    const int count = store.fieldCount();
    ByteWriter pieces[2];
    uLong crcs[2] = {0, 0};
    const auto encode = [&](int c, int side) {
        pieces[side].clear();
        encodeColumn(pieces[side], store.column(c), rows, c == 0);
        crcs[side] = crcOf(pieces[side].data());
    };
    for (int c = 0; c < count; c += 2) {
        const bool pair = c + 1 < count;
        if (pair && rows.size() >= 4096) {
            std::thread second(encode, c + 1, 1);
            encode(c, 0);
            second.join();
        } else {
            encode(c, 0);
            if (pair) encode(c + 1, 1);
        }
        for (int side = 0; side < (pair ? 2 : 1); ++side) {
            const QByteArray& piece = pieces[side].data();
            crc = crc32_combine(crc, crcs[side], z_off_t(piece.size()));
            write(piece.constData(), size_t(piece.size()));
        }
    }
    const uint32_t stored = uint32_t(crc);
    write(reinterpret_cast<const char*>(&stored), sizeof stored);
}

QByteArray encodeTable(const ColumnStore& store, const std::vector<uint32_t>& rows,
                       const QString& indexNames)
{
    QByteArray out;
    encodeTableTo(store, rows, indexNames,
                  [&](const char* data, size_t size) { out.append(data, qsizetype(size)); });
    return out;
}

ColumnStore decodeTable(const QByteArray& bytes, const QString& name)
{
    return decodeTable(bytes.constData(), size_t(bytes.size()), name);
}

ColumnStore decodeTable(const char* data, size_t size, const QString& name)
{
    const QString damaged = QStringLiteral("テーブルファイルではないか、壊れています。");
    if (size < sizeof kMagic + 8 || std::memcmp(data, kMagic, sizeof kMagic) != 0)
        fail(name, damaged);
    const size_t body = size - 4;
    uint32_t stored;
    std::memcpy(&stored, data + body, 4);
    // The checksum is taken while the columns are decoded (each block's by the thread that
    // decodes it) and compared at the end; whatever else a file fails on, a wrong checksum
    // is what is reported.
    const auto crcOf = [](const char* p, size_t n) {
        return crc32_z(0L, reinterpret_cast<const Bytef*>(p), n);
    };
    const auto checksumHolds = [&] { return uint32_t(crcOf(data, body)) == stored; };

    try {
        const QString truncated = QStringLiteral("%1: ファイルが途中で切れています。").arg(name);
        ByteReader r(data + sizeof kMagic, body - sizeof kMagic, truncated);
        const uint32_t version = r.get<uint32_t>();
        if (version != kVersion && version != kVersionUtf16Order)
            fail(name, QStringLiteral("対応していない版です。"));
        TableGeneration generation;
        if (version >= 2) {
            generation.folder = QUuid::fromRfc4122(QByteArrayView(r.take(16), 16));
            generation.seq = r.get<uint64_t>();
        }
        const uint32_t fieldCount = r.get<uint32_t>();
        // Every field takes at least its name length, type and size.
        if (fieldCount > 4096 || size_t(fieldCount) * 9 > r.remaining()) fail(name, damaged);
        FieldDefs fields;
        for (uint32_t i = 0; i < fieldCount; ++i) {
            FieldDef f;
            f.name = r.text();
            const uint8_t type = r.get<uint8_t>();
            if (type < uint8_t(FieldType::Text) || type > uint8_t(FieldType::Float)) fail(name, damaged);
            f.type = FieldType(type);
            f.size = r.get<int32_t>();
            if (f.size < 0) fail(name, damaged);
            fields << f;
        }
        const QString orderedBy = r.text();
        const uint64_t rows = r.get<uint64_t>();
        // Each row takes at least a byte of the columns that follow (the row count is
        // 32-bit in memory).
        // Version 1 could store a table of wholly null rows in a few bytes: a small slack.
        const uint64_t slack = version == kVersionUtf16Order ? 65536 : 0;
        if (rows > r.remaining() + slack || rows > uint64_t(UINT32_MAX / 2)) fail(name, damaged);
        ColumnStore store(fields);
        // Room for the rows a session adds, so the first append does not copy every column.
        store.reserve(uint32_t(rows + rows / 16 + 64), uint32_t(rows));
        const char* blocksStart = r.position();
        const uLong blocksCrc = decodeColumns(r, store, uint32_t(rows), name, truncated);
        if (!r.atEnd()) fail(name, damaged);
        const uLong crc = crc32_combine(crcOf(data, size_t(blocksStart - data)), blocksCrc,
                                        z_off_t(r.position() - blocksStart));
        if (uint32_t(crc) != stored) fail(name, damaged);
        store.resizeRowsAfterLoad(uint32_t(rows));
        QStringList orderFields;
        for (const QString& f : orderedBy.split(u';', Qt::SkipEmptyParts)) {
            if (store.fieldIndex(f) < 0) fail(name, damaged);
            orderFields << f;
        }
        // The order a file records is only a hint: one written under the earlier text
        // comparison, or one the rows do not keep, is not taken (the index sorts them).
        if (version == kVersionUtf16Order || !rowsInOrder(store, orderFields)) orderFields.clear();
        store.setOrderedBy(orderFields);
        store.setGeneration(generation);
        return store;
    } catch (const TableError&) {
        if (!checksumHolds()) fail(name, damaged);
        throw;
    } catch (const std::bad_alloc&) {
        fail(name, damaged);
    }
}

ColumnStore readTableFile(const QString& path)
{
    const SystemResult<FileContents> read = durableStorage().readWhole(path);
    switch (read.error.cause()) {
    case SystemError::Cause::None: break;
    case SystemError::Cause::NotFound: fail(path, QStringLiteral("ファイルがありません。"));
    case SystemError::Cause::NotAFile: fail(path, QStringLiteral("通常のファイルではありません。"));
    default: fail(path, QStringLiteral("ファイルを読めません。"));
    }
    return decodeTable(read.value.data(), read.value.size(), path);
}

void writeTableFile(const QString& path, const ColumnStore& store,
                    const std::vector<uint32_t>& rows, const QString& indexNames)
{
    DurableStorage& storage = durableStorage();
    const QString bak = path + QStringLiteral(".bak");

    // A temporary name of this writer's own, created exclusively: two writers never
    // write into one another's temporary file.
    QString tmp;
    SystemResult<std::unique_ptr<DurableFile>> opened;
    for (int attempt = 0; attempt < 100; ++attempt) {
        tmp = QStringLiteral("%1.%2-%3.tmp")
                  .arg(path)
                  .arg(currentProcessId())
                  .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        opened = storage.createNew(tmp);
        if (opened.error.cause() != SystemError::Cause::Exists) break;
    }
    if (!opened.ok())
        fail(path, QStringLiteral("一時ファイルを作れません: %1").arg(opened.error.text()));
    DurableFile& file = *opened.value;
    SystemError error;
    qint64 written = 0;
    try {
        encodeTableTo(store, rows, indexNames, [&](const char* data, size_t size) {
            if (error.ok()) error = file.writeAt(written, data, size);
            written += qint64(size);
        });
    } catch (...) {
        (void)file.close();
        (void)storage.remove(tmp);
        throw;
    }
    if (error.ok()) error = file.syncAll();
    if (const SystemError closed = file.close(); error.ok()) error = closed;
    if (error.failed()) {
        (void)storage.remove(tmp);
        fail(path, QStringLiteral("書き込みに失敗しました: %1").arg(error.text()));
    }
    // Keep the previous generation as .bak: a second name of the file, or a copy.
    if (storage.exists(path)) {
        (void)storage.remove(bak);
        if (storage.linkOrCopy(path, bak).failed()) {
            (void)storage.remove(tmp);
            fail(path, QStringLiteral("前の世代を残せません。"));
        }
    }
    if (const SystemError replaced = storage.replace(tmp, path); replaced.failed()) {
        (void)storage.remove(tmp);
        fail(path, QStringLiteral("置き換えに失敗しました: %1").arg(replaced.text()));
    }
    (void)storage.syncFolder(QFileInfo(path).absolutePath());
}

}  // namespace krb
