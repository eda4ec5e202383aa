/*
 * Holds the process-wide override pointer; durableStorage() returns it when set, else the system's
 * storage.
 */
#include "platform/durable_storage.h"

#include <atomic>

namespace krb {

namespace {

std::atomic<DurableStorage*> g_override{nullptr};

}  // namespace

FileContents FileContents::of(const QByteArray& bytes)
{
    // The shared copy lives as long as the FileContents and its copies, keeping data() valid.
    auto held = std::make_shared<const QByteArray>(bytes);
    return FileContents(held->constData(), size_t(held->size()), held);
}

DurableStorage& durableStorage()
{
    DurableStorage* storage = g_override.load(std::memory_order_acquire);
    return storage ? *storage : systemStorage();
}

StorageOverride::StorageOverride(DurableStorage& storage)
    : m_previous(g_override.exchange(&storage, std::memory_order_acq_rel))
{
}

StorageOverride::~StorageOverride()
{
    g_override.store(m_previous, std::memory_order_release);
}

}  // namespace krb
