// The server's frames and messages: any byte stream, cut anywhere, is taken apart into
// frames and messages or refused with WireError; a message that decodes encodes and
// decodes again. The first byte says where the stream is cut in two.
#include "service/wire_format.h"

#include <cstdint>
#include <cstdlib>

namespace {

using namespace krb;

void decodeAndAgain(const wire::Frame& frame)
{
    switch (frame.type) {
    case wire::Type::Hello: wire::decodeHello(frame.body); break;
    case wire::Type::Challenge: wire::decodeChallenge(frame.body); break;
    case wire::Type::Proof:
    case wire::Type::Welcome: wire::decodeProof(frame.body); break;
    case wire::Type::Refused: wire::decodeRefused(frame.body); break;
    case wire::Type::Call: {
        const wire::Call call = wire::decodeCall(frame.body);
        const QByteArray again = wire::encode(call);
        wire::decodeCall(again.mid(wire::kLengthBytes + 1));
        break;
    }
    case wire::Type::Result: {
        const wire::Result result = wire::decodeResult(frame.body);
        const QByteArray again = wire::encode(result);
        if (wire::decodeResult(again.mid(wire::kLengthBytes + 1)).result != result.result)
            std::abort();
        break;
    }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    const size_t cut = data[0] % size;
    const QByteArray stream(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    wire::FrameReader reader(qint64(1) << 20);
    try {
        reader.append(stream.left(qsizetype(cut)));
        while (std::optional<wire::Frame> f = reader.next()) decodeAndAgain(*f);
        reader.append(stream.mid(qsizetype(cut)));
        while (std::optional<wire::Frame> f = reader.next()) decodeAndAgain(*f);
    } catch (const wire::WireError&) {
        return 0;  // refused: the connection would be closed
    }
    return 0;
}
