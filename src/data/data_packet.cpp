/*
 * Both constructors give the packet its own shared ColumnStore, so the pointer is set.
 */
#include "data/data_packet.h"

namespace krb {

DataPacket::DataPacket() : m_store(std::make_shared<ColumnStore>()) {}

DataPacket::DataPacket(ColumnStore store)
    : m_store(std::make_shared<ColumnStore>(std::move(store))) {}

}  // namespace krb
