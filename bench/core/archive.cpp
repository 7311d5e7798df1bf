// Archive save and load against a plain memcpy of the same bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "BenchRatio.h"
#include "core/io/Archive.h"

namespace {
// Each small object carries little data, so these runs time the per-object work of the archive.
// The bulk runs below time the copying of one large block instead.
constexpr int SMALL_OBJECTS = 100000;
// 64 MiB, or 67,108,864 bytes, which fits the int32_t lengths that the archive calls take here.
constexpr int32_t BULK_BYTES = 64 << 20;

// A small node of a linked graph: a value, a name and a reference to the next node.
class Small : public eRefCounter {
  E_DECLARE_LOCAL_CLASS(Small, "BenchSmall", 0x7E5BE001u, eRefCounter)

 public:
  // One routine both saves and loads, so the order of the three calls is the stored layout: value,
  // name, next.
  void serialize(Archive& ar) override {
    ar.serializeInt(value);
    serializeString(ar, name);
    ar.serializeRef(next);
  }
  int32_t value = 0;
  eString name;
  eRefPtr<Small> next;
};

// One object holding a large block of raw bytes.
class Bulk : public eRefCounter {
  E_DECLARE_LOCAL_CLASS(Bulk, "BenchBulk", 0x7E5BE002u, eRefCounter)

 public:
  void serialize(Archive& ar) override {
    // The size goes first, so that a load knows how much to allocate before it reads the bytes.
    ar.serializeCount(size, 1);
    // Only a load allocates. A save must keep the block it is about to write.
    if (ar.isLoading()) bytes.reset(new uint8_t[size_t(size)]);
    ar.SerializeBytes(bytes.get(), size);
  }
  // The block and its size change together, since serialize trusts size for the length of bytes. A
  // negative n would turn into a huge size_t.
  void fill(int32_t n) {
    size = n;
    bytes.reset(new uint8_t[size_t(n)]);
    memset(bytes.get(), 0x5A, size_t(n));
  }
  int32_t size = 0;
  std::unique_ptr<uint8_t[]> bytes;
};

// The root of the small-object graph: it holds every node, each of which refers to the one before,
// so serialisation depth stays bounded.
class Chain : public eRefCounter {
  E_DECLARE_LOCAL_CLASS(Chain, "BenchChain", 0x7E5BE003u, eRefCounter)

 public:
  void serialize(Archive& ar) override {
    int32_t n = int32_t(nodes.size());
    ar.serializeCount(n, 4);
    // This serves both directions. In a save n is already the vector's size, so nothing changes;
    // in a load it makes n null references for the loop to fill.
    nodes.resize(size_t(n));
    for (auto& node : nodes) ar.serializeRef(node);
  }
  std::vector<eRefPtr<Small>> nodes;
};

// The length is read after SaveClose, so it covers whatever closing adds. SerializeObject gets the
// address of the parameter, so the caller's own pointer cannot change.
int32_t save(Archive& ar, eObject* root) {
  ar.SaveOpen(Archive::SCENE_VERSION);
  ar.SerializeObject(&root);
  ar.SaveClose();
  return ar.length();
}

// Copies the bytes out because the archive and its buffer end with this function. The result feeds
// the load runs and is the source of the small memcpy.
std::vector<uint8_t> saveBytes(eObject* root) {
  Archive ar;
  save(ar, root);
  return std::vector<uint8_t>(ar.buffer(), ar.buffer() + ar.length());
}

eRefPtr<Chain> makeGraph() {
  eRefPtr<Chain> chain(new Chain);
  eString shared("node");
  for (int i = 0; i < SMALL_OBJECTS; ++i) {
    auto* s = new Small;
    s->value = i;
    // Every eighth node gets a name of its own: 0 gives "node0", 8 gives "node8", while 1 to 7
    // take "node". That makes 12,500 names of their own and 87,500 nodes with the shared one.
    s->name = (i % 8) ? shared : eString::format("node%i", i);
    // Read before the append, while back() is still the previous node. After it, the node would
    // refer to itself. Node 0 keeps a null next.
    if (!chain->nodes.empty()) s->next = chain->nodes.back();
    chain->nodes.emplace_back(s);
  }
  return chain;
}

void reportBytes(benchmark::State& state, size_t bytes) {
  // Widened before multiplying: 32 iterations of the 64 MiB block already exceed a 32-bit int.
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}

void BM_SaveSmallObjects(benchmark::State& state) {
  eRefPtr<Chain> graph = makeGraph();
  size_t bytes = 0;
  for (auto _ : state) {
    Archive ar;
    bytes = size_t(save(ar, graph.get()));
  }
  reportBytes(state, bytes);
}

void BM_LoadSmallObjects(benchmark::State& state) {
  eRefPtr<Chain> graph = makeGraph();
  std::vector<uint8_t> bytes = saveBytes(graph.get());
  for (auto _ : state) {
    eObject* root = loadArchive(Archive::Source::memory(bytes.data(), int32_t(bytes.size())), 139, 149);
    // Takes hold of the loaded graph, so that it is released at the end of the iteration. The time
    // thus includes freeing the objects.
    eRefPtr<eRefCounter> keep(static_cast<eRefCounter*>(root));
    benchmark::DoNotOptimize(root);
  }
  reportBytes(state, bytes.size());
}

void BM_MemcpySmall(benchmark::State& state) {
  eRefPtr<Chain> graph = makeGraph();
  // The destination is allocated once, outside the loop, so this reference times the copy alone.
  std::vector<uint8_t> src = saveBytes(graph.get()), dst(src.size());
  for (auto _ : state) {
    memcpy(dst.data(), src.data(), src.size());
    benchmark::DoNotOptimize(dst.data());
  }
  reportBytes(state, src.size());
}

void BM_SaveBulk(benchmark::State& state) {
  eRefPtr<Bulk> bulk(new Bulk);
  bulk->fill(BULK_BYTES);
  for (auto _ : state) {
    Archive ar;
    benchmark::DoNotOptimize(save(ar, bulk.get()));
  }
  // The rate counts only the block, not the few bytes the archive adds around it.
  reportBytes(state, BULK_BYTES);
}

void BM_LoadBulk(benchmark::State& state) {
  eRefPtr<Bulk> bulk(new Bulk);
  bulk->fill(BULK_BYTES);
  std::vector<uint8_t> bytes = saveBytes(bulk.get());
  for (auto _ : state) {
    eObject* root = loadArchive(Archive::Source::memory(bytes.data(), int32_t(bytes.size())), 139, 149);
    eRefPtr<eRefCounter> keep(static_cast<eRefCounter*>(root));
  }
  reportBytes(state, BULK_BYTES);
}

// Like a load, the copy goes into a newly allocated block each time.
void BM_MemcpyBulk(benchmark::State& state) {
  std::vector<uint8_t> src(BULK_BYTES, 0x5A);
  for (auto _ : state) {
    // Left uninitialised, as in Bulk::serialize, so that the copy is the first to touch the new
    // memory, as in a load.
    std::unique_ptr<uint8_t[]> dst(new uint8_t[BULK_BYTES]);
    memcpy(dst.get(), src.data(), BULK_BYTES);
    benchmark::DoNotOptimize(dst.get());
  }
  reportBytes(state, BULK_BYTES);
}
}  // namespace

BENCHMARK(BM_SaveSmallObjects)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadSmallObjects)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemcpySmall)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveBulk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadBulk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemcpyBulk)->Unit(benchmark::kMillisecond);
// None of these benchmarks sets BENCH_RESULT, so the ratios compare times only.
BENCH_RATIO(BM_SaveSmallObjects, BM_MemcpySmall)
BENCH_RATIO(BM_LoadSmallObjects, BM_MemcpySmall)
BENCH_RATIO(BM_SaveBulk, BM_MemcpyBulk)
BENCH_RATIO(BM_LoadBulk, BM_MemcpyBulk)
