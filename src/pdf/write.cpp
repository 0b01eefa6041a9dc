#include "pdf/write.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <new>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "pdf/handles.h"

namespace pdf {

namespace {

// Deflates every stream stored without a filter, except images. MuPDF's do_compress deflates
// images too, whatever do_compress_images says. C calls only.
void deflate_plain_streams(fz_context* c, pdf_document* doc) {
  int n = pdf_xref_len(c, doc);
  for (int num = 1; num < n; ++num) {
    pdf_obj* ref = pdf_new_indirect(c, doc, num, 0);
    fz_buffer* raw = nullptr;
    fz_buffer* packed = nullptr;
    fz_var(raw);
    fz_var(packed);
    fz_try(c) {
      if (pdf_is_stream(c, ref) && !pdf_dict_get(c, ref, PDF_NAME(Filter)) &&
          !pdf_name_eq(c, pdf_dict_get(c, ref, PDF_NAME(Subtype)), PDF_NAME(Image))) {
        raw = pdf_load_raw_stream_number(c, doc, num);
        size_t len = 0;
        unsigned char* data = fz_new_deflated_data_from_buffer(c, &len, raw, FZ_DEFLATE_DEFAULT);
        packed = fz_new_buffer_from_data(c, data, len);  // frees `data` when it throws
        pdf_update_stream(c, doc, ref, packed, 1);
        pdf_dict_put(c, ref, PDF_NAME(Filter), PDF_NAME(FlateDecode));
        pdf_dict_del(c, ref, PDF_NAME(DecodeParms));
      }
    }
    fz_always(c) {
      fz_drop_buffer(c, raw);
      fz_drop_buffer(c, packed);
      pdf_drop_obj(c, ref);
    }
    fz_catch(c) {
      fz_rethrow(c);
    }
  }
}

uint64_t mix(uint64_t h, uint64_t v) {
  return (h ^ v) * 0x100000001b3ull;
}

uint64_t mix_bytes(uint64_t h, const unsigned char* data, size_t len) {
  for (size_t i = 0; i < len; ++i) h = mix(h, data[i]);
  return mix(h, len);
}

// Object numbers gathered inside fz_try, so grown with MuPDF's allocator.
struct NumList {
  int* items;
  int len;
  int cap;
};

void push_num(fz_context* c, NumList* list, int num) {
  if (list->len == list->cap) {
    const int cap = list->cap ? list->cap * 2 : 64;
    list->items = fz_realloc_array(c, list->items, cap, int);
    list->cap = cap;
  }
  list->items[list->len++] = num;
}

// A hash of what pdf_objcmp compares: references by number, not followed (each one is added to
// `refs`). The commonest kinds are tested first: the test calls are most of the cost. C calls
// only.
uint64_t hash_obj(fz_context* c, pdf_obj* obj, int depth, NumList* refs) {
  uint64_t h = 0xcbf29ce484222325ull;
  if (depth > 100) return h;
  if (pdf_is_indirect(c, obj)) {
    const int num = pdf_to_num(c, obj);
    push_num(c, refs, num);
    return mix(mix(h, 1), static_cast<uint64_t>(num));
  }
  if (pdf_is_int(c, obj)) return mix(mix(h, 4), static_cast<uint64_t>(pdf_to_int64(c, obj)));
  if (pdf_is_name(c, obj)) {
    const char* n = pdf_to_name(c, obj);
    return mix_bytes(mix(h, 6), reinterpret_cast<const unsigned char*>(n), strlen(n));
  }
  if (pdf_is_real(c, obj)) {
    float f = pdf_to_real(c, obj);
    uint32_t bits = 0;
    memcpy(&bits, &f, sizeof bits);
    return mix(mix(h, 5), bits);
  }
  if (pdf_is_dict(c, obj)) {
    // Entry order does not matter to pdf_objcmp: the entries' hashes are summed.
    uint64_t sum = 0;
    for (int i = 0, n = pdf_dict_len(c, obj); i < n; ++i)
      sum += mix(hash_obj(c, pdf_dict_get_key(c, obj, i), depth + 1, refs),
                 hash_obj(c, pdf_dict_get_val(c, obj, i), depth + 1, refs));
    return mix(mix(h, 9), sum);
  }
  if (pdf_is_array(c, obj)) {
    h = mix(h, 8);
    for (int i = 0, n = pdf_array_len(c, obj); i < n; ++i)
      h = mix(h, hash_obj(c, pdf_array_get(c, obj, i), depth + 1, refs));
    return h;
  }
  if (pdf_is_string(c, obj))
    return mix_bytes(mix(h, 7), reinterpret_cast<const unsigned char*>(pdf_to_str_buf(c, obj)),
                     pdf_to_str_len(c, obj));
  if (pdf_is_null(c, obj)) return mix(h, 2);
  if (pdf_is_bool(c, obj)) return mix(mix(h, 3), pdf_to_bool(c, obj));
  return h;
}

// What an object is to the merging of duplicates.
enum Kind : int {
  kUnused = 0,  // free, or cannot be read (a damaged file's: left as it is, for the writer)
  kPage,        // never merged, but its references are followed
  kObject,
  kStream,
};

// The kind of object `num`, the hash of its dictionary (not of a stream's data) in *hash, and
// the objects it refers to appended to `refs`. C calls only.
int identity_of(fz_context* c, pdf_document* doc, int num, uint64_t* hash, NumList* refs) {
  pdf_obj* ref = pdf_new_indirect(c, doc, num, 0);
  int kind = kUnused;
  fz_var(kind);
  fz_try(c) {
    pdf_obj* obj = pdf_resolve_indirect(c, ref);
    if (obj && !pdf_is_null(c, obj)) {
      *hash = hash_obj(c, obj, 0, refs);
      if (pdf_name_eq(c, pdf_dict_get(c, obj, PDF_NAME(Type)), PDF_NAME(Page)))
        kind = kPage;
      else
        kind = pdf_is_stream(c, ref) ? kStream : kObject;
    }
  }
  fz_always(c) {
    pdf_drop_obj(c, ref);
  }
  fz_catch(c) {
    kind = kUnused;
  }
  return kind;
}

// The hash of stream `num`'s raw data. C calls only.
uint64_t data_hash_of(fz_context* c, pdf_document* doc, int num) {
  fz_buffer* raw = pdf_load_raw_stream_number(c, doc, num);
  unsigned char* data = nullptr;
  const size_t len = fz_buffer_storage(c, raw, &data);
  const uint64_t h = std::hash<std::string_view>{}({reinterpret_cast<const char*>(data), len});
  fz_drop_buffer(c, raw);
  return h;
}

// Whether objects `a` and `b` are the same, stream data included. C calls only.
int same_objects(fz_context* c, pdf_document* doc, int a, int b) {
  pdf_obj* ra = pdf_new_indirect(c, doc, a, 0);
  pdf_obj* rb = nullptr;
  int same = 0;
  fz_var(rb);
  fz_var(same);
  fz_try(c) {
    rb = pdf_new_indirect(c, doc, b, 0);
    same = !pdf_objcmp_deep(c, pdf_resolve_indirect(c, ra), pdf_resolve_indirect(c, rb));
  }
  fz_always(c) {
    pdf_drop_obj(c, ra);
    pdf_drop_obj(c, rb);
  }
  fz_catch(c) {
    same = 0;
  }
  return same;
}

// The object kept in the place of `num` (itself unless merged).
int kept(const int* kept_of, int num) {
  while (kept_of[num] != num) num = kept_of[num];
  return num;
}

// Points every reference to a merged object at the object kept in its place. C calls only.
void redirect(fz_context* c, pdf_document* doc, pdf_obj* obj, const int* kept_of, int len,
              int depth) {
  if (depth > 100) return;  // deeper than any sane file; the duplicates there simply stay
  if (pdf_is_dict(c, obj)) {
    for (int i = 0, n = pdf_dict_len(c, obj); i < n; ++i) {
      pdf_obj* v = pdf_dict_get_val(c, obj, i);
      int num = pdf_is_indirect(c, v) ? pdf_to_num(c, v) : 0;
      if (num > 0 && num < len && kept_of[num] != num)
        pdf_dict_put_drop(c, obj, pdf_dict_get_key(c, obj, i),
                          pdf_new_indirect(c, doc, kept(kept_of, num), 0));
      else if (!pdf_is_indirect(c, v))
        redirect(c, doc, v, kept_of, len, depth + 1);
    }
  } else if (pdf_is_array(c, obj)) {
    for (int i = 0, n = pdf_array_len(c, obj); i < n; ++i) {
      pdf_obj* v = pdf_array_get(c, obj, i);
      int num = pdf_is_indirect(c, v) ? pdf_to_num(c, v) : 0;
      if (num > 0 && num < len && kept_of[num] != num)
        pdf_array_put_drop(c, obj, i, pdf_new_indirect(c, doc, kept(kept_of, num), 0));
      else if (!pdf_is_indirect(c, v))
        redirect(c, doc, v, kept_of, len, depth + 1);
    }
  }
}

void redirect_object(fz_context* c, pdf_document* doc, int num, const int* kept_of, int len) {
  pdf_obj* ref = pdf_new_indirect(c, doc, num, 0);
  fz_try(c) {
    redirect(c, doc, pdf_resolve_indirect(c, ref), kept_of, len, 0);
  }
  fz_always(c) {
    pdf_drop_obj(c, ref);
  }
  fz_catch(c) {
    fz_rethrow(c);
  }
}

// What garbage level 4 adds to level 2, merging identical objects, in time linear in the
// file: MuPDF compares every pair of objects, and again after each merge that makes more
// objects equal (80 % of a 200-page merge's time). Objects are grouped by a hash of their
// dictionaries and compared (pdf_objcmp_deep, as MuPDF) within a group; stream data is hashed
// only for streams whose dictionaries collide (reading every stream cost more than all the
// rest). A merge rewrites the objects that referred to the merged one, and only those are
// hashed again, since only they can have become duplicates.
void merge_duplicates(pdf_document* doc) {
  const int len = call([&](fz_context* c) { return pdf_xref_len(c, doc); });
  const size_t n = static_cast<size_t>(len);
  std::vector<int> kept_of(n);
  for (int num = 0; num < len; ++num) kept_of[static_cast<size_t>(num)] = num;
  std::vector<int> kind(n, kUnused);
  std::vector<uint64_t> hash(n), data_hash(n);
  std::vector<char> data_known(n);
  std::vector<std::vector<int>> referrers(n);  // the objects that refer to each object

  NumList refs{nullptr, 0, 0};
  struct FreeRefs {
    NumList& list;
    ~FreeRefs() { fz_free(ctx(), list.items); }
  } free_refs{refs};
  auto identify = [&](int num) {
    refs.len = 0;
    kind[static_cast<size_t>(num)] = call([&](fz_context* c) {
      return identity_of(c, doc, num, &hash[static_cast<size_t>(num)], &refs);
    });
  };
  std::vector<int> pending;
  for (int num = 1; num < len; ++num) {
    identify(num);
    for (int i = 0; i < refs.len; ++i)
      if (refs.items[i] > 0 && refs.items[i] < len && refs.items[i] != num)
        referrers[static_cast<size_t>(refs.items[i])].push_back(num);
    if (kind[static_cast<size_t>(num)] >= kObject) pending.push_back(num);
  }

  auto stream_data = [&](int num) {
    const size_t i = static_cast<size_t>(num);
    if (!data_known[i])
      data_hash[i] = call([&](fz_context* c) { return data_hash_of(c, doc, num); });
    data_known[i] = 1;
    return data_hash[i];
  };
  auto same = [&](int a, int b) {
    if (kind[static_cast<size_t>(a)] != kind[static_cast<size_t>(b)]) return false;
    if (kind[static_cast<size_t>(a)] == kStream && stream_data(a) != stream_data(b)) return false;
    return call([&](fz_context* c) { return same_objects(c, doc, a, b); }) != 0;
  };

  std::unordered_map<uint64_t, std::vector<int>> groups;
  std::vector<char> marked(n);
  std::vector<int> merged, changed;
  while (!pending.empty()) {
    merged.clear();
    for (int num : pending) {
      std::vector<int>& group = groups[hash[static_cast<size_t>(num)]];
      int twin = 0;
      for (int member : group)
        if (same(member, num)) {
          twin = member;
          break;
        }
      if (twin) {
        kept_of[static_cast<size_t>(num)] = twin;
        merged.push_back(num);
      } else {
        group.push_back(num);
      }
    }
    if (merged.empty()) break;
    changed.clear();
    for (int num : merged) {
      std::vector<int>& from = referrers[static_cast<size_t>(num)];
      for (int holder : from)
        if (!marked[static_cast<size_t>(holder)]) {
          marked[static_cast<size_t>(holder)] = 1;
          changed.push_back(holder);
        }
      std::vector<int>& to = referrers[static_cast<size_t>(kept(kept_of.data(), num))];
      to.insert(to.end(), from.begin(), from.end());
      std::vector<int>().swap(from);
    }
    call([&](fz_context* c) { redirect(c, doc, pdf_trailer(c, doc), kept_of.data(), len, 0); });
    pending.clear();
    for (int holder : changed) {
      const size_t h = static_cast<size_t>(holder);
      marked[h] = 0;
      if (kept_of[h] != holder) continue;  // merged itself: nothing refers to it any more
      call([&](fz_context* c) { redirect_object(c, doc, holder, kept_of.data(), len); });
      if (kind[h] < kObject) continue;
      std::vector<int>& group = groups[hash[h]];
      auto it = std::find(group.begin(), group.end(), holder);
      if (it != group.end()) group.erase(it);
      identify(holder);  // its references are known already
      if (kind[h] >= kObject) pending.push_back(holder);
    }
  }
}

// An fz_output into Bytes. A failed allocation is MuPDF's error, not a C++ exception crossing
// MuPDF's frames.
void append_to_bytes(fz_context* c, void* state, const void* data, size_t n) {
  auto* bytes = static_cast<Bytes*>(state);
  const auto* p = static_cast<const unsigned char*>(data);
  bool failed = false;
  try {
    bytes->insert(bytes->end(), p, p + n);
  } catch (const std::bad_alloc&) {
    failed = true;
  }
  if (failed) fz_throw(c, FZ_ERROR_SYSTEM, "out of memory");
}

int64_t size_of_bytes(fz_context*, void* state) {
  return static_cast<int64_t>(static_cast<Bytes*>(state)->size());
}

}  // namespace

int garbage_level_for(int object_count) {
  return object_count <= kGarbageFullMaxObjects ? 4 : 2;
}

int object_count(const Document& doc) {
  return call([&](fz_context* c) { return pdf_xref_len(c, doc.raw()); });
}

Written write_document(pdf_document* doc, const WriteOptions& options) {
  Written written;
  written.garbage_level =
      garbage_level_for(call([&](fz_context* c) { return pdf_xref_len(c, doc); }));
  pdf_write_options opts = pdf_default_write_options;
  opts.do_incremental = 0;
  // Level 4's merging of duplicates is done here, the rest by MuPDF's level 2.
  if (written.garbage_level >= 3) merge_duplicates(doc);
  // The duplicates merged are unreferenced now.
  opts.do_garbage = written.garbage_level >= 3 || options.collect_garbage ? 2 : 0;
  opts.do_compress = options.compress_images ? 1 : 0;
  opts.do_compress_images = options.compress_images ? 1 : 0;
  opts.do_compress_fonts = 1;
  // MuPDF deflates object streams only with do_compress, which deflates images too: a file whose
  // images stay as they are is written without object streams.
  opts.do_use_objstms = options.compress_images ? 1 : 0;
  // An encrypted file keeps its own encryption dictionary and keys (its passwords and
  // permissions) unless the caller removes the protection.
  if (doc->crypt) opts.do_encrypt = options.keep_encryption ? PDF_ENCRYPT_KEEP : PDF_ENCRYPT_NONE;
  const bool deflate_myself = !options.compress_images;
  // The file is written straight into the bytes returned, into room reserved for it: room never
  // written to costs no memory, and a copy of the file would touch as much again.
  written.bytes.reserve(options.expected_size);
  Bytes* bytes = &written.bytes;
  call("cannot write the document", [&](fz_context* c) {
    if (deflate_myself) deflate_plain_streams(c, doc);
    fz_output* out = fz_new_output(c, 64 * 1024, bytes, append_to_bytes, nullptr, nullptr);
    out->tell = size_of_bytes;
    fz_try(c) {
      pdf_write_document(c, doc, out, &opts);
      fz_close_output(c, out);
    }
    fz_always(c) {
      fz_drop_output(c, out);
    }
    fz_catch(c) {
      fz_rethrow(c);
    }
  });
  return written;
}

Written write_document(Document& doc, const WriteOptions& options) {
  WriteOptions with_room = options;
  if (!with_room.expected_size && doc.bytes()) with_room.expected_size = doc.bytes()->size();
  return write_document(doc.raw(), with_room);
}

}  // namespace pdf
