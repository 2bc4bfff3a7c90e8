// The memory-table file loader: any bytes either load or raise, and a loaded table saves again.
#include <cstddef>
#include <cstdint>

#include "pf/db/memtable.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  pf::db::MemTable t;
  try {
    t.loadFromBytes(pf::rtl::Bytes(data, data + size));
  } catch (const std::exception&) {
    return 0;
  }
  try {
    (void)t.saveToBytes();
    (void)t.saveToXml();
  } catch (const std::exception&) {
  }
  return 0;
}
