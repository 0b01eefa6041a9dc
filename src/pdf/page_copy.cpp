#include "pdf/page_copy.h"

#include <algorithm>

#include "pdf/handles.h"
#include "pdf/write.h"

namespace pdf {

namespace {

// How the copy works. MuPDF's page grafting copies a page's contents and resources but not
// its annotations, and grafting annotations naively drags the whole source along: an
// annotation's /P (or a link's destination, a field's /Parent, a reply's /IRT) leads to a
// page, whose /Parent leads to the page tree and every other page. So, in the source
// (which is ours to change):
//  1. each copied page's dictionary is cut down to what the page needs (inherited entries
//     written into it, /Parent removed) and its /Annots filtered and taken out of it: a
//     link whose target page is not copied goes; a kept internal link's explicit destination
//     is noted (the link itself is left as it is: a changed object costs MuPDF a copy of it);
//  2. the pages that are not copied are replaced by null objects, so that nothing can
//     reach them;
//  3. every copied page object, now without annotations, is grafted with the source's one
//     graft map;
//  4. then each page's filtered /Annots is grafted with the same map and put into the
//     page's copy: every reference to a copied page, from any annotation, is already in the
//     map and becomes a reference to that page's copy; a kept internal link's copy is given
//     the explicit destination noted, which names its target's copy (a named destination would
//     lead nowhere in the new file, which has no names).
// Grafting recurses, one MuPDF exception frame per level. Were the annotations grafted with
// their pages, a link would graft its target page, whose links graft the next page, and so
// on: a document whose pages link to the next (navigation links) would run out of
// exception stack after some fifty pages. Grafted after every page, an annotation never
// grafts a page object.
//
// The steps below run inside fz_try, so they use MuPDF calls and plain arrays only.

struct Plan {
  pdf_document* src;
  pdf_document* dst;
  int page_count;
  const int* wanted;  // page indices in the order of the new file
  int wanted_count;
  int xref_len;
  pdf_obj** page_obj;  // each source page, borrowed [page_count]
  int* page_num;       // object number of each source page, 0 when lost [page_count]
  int* page_of_obj;    // first source page index of each object number, or -1 [xref_len]
  char* kept;          // 1 for pages that go into the new file, by canonical index [page_count]
  char* seen;          // scratch flags [page_count]
  pdf_obj** annots;    // filtered /Annots of each copied page, owned, or null [page_count]
  // For each entry of annots[page], a kept internal link's explicit destination, else null;
  // owned, or null [page_count]
  pdf_obj** dests;
  int* graft_num;  // source object grafted for each wanted entry [wanted_count]
  int* copy_num;   // object number of each wanted entry's copy in dst [wanted_count]
};

constexpr int kMaxDestDepth = 8;

// Two page indices can share one page object; the first of them stands for both. A lost
// page (object number 0) stands for itself.
int canonical(const Plan* plan, int page) {
  return plan->page_num[page] ? plan->page_of_obj[plan->page_num[page]] : page;
}

void read_page_tree(fz_context* c, Plan* plan) {
  for (int i = 0; i < plan->xref_len; ++i) plan->page_of_obj[i] = -1;
  // MuPDF caches the page tree at the first lookup.
  for (int i = 0; i < plan->page_count; ++i)
    plan->page_obj[i] = pdf_lookup_page_obj(c, plan->src, i);
  for (int i = 0; i < plan->page_count; ++i) {
    pdf_obj* page = plan->page_obj[i];
    if (!pdf_is_dict(c, page)) {  // lost in a damaged file (shown blank)
      plan->page_num[i] = 0;
      continue;
    }
    int num = pdf_is_indirect(c, page) ? pdf_to_num(c, page) : pdf_obj_parent_num(c, page);
    // A page written inside its parent's /Kids (not an object of its own) cannot be told
    // apart from its parent; such files are not seen in practice.
    int separate = num > 0 && num < plan->xref_len;
    if (separate && !pdf_is_indirect(c, page)) {
      pdf_obj* loaded = pdf_load_object(c, plan->src, num);
      separate = loaded == page;
      pdf_drop_obj(c, loaded);
    }
    if (!separate) fz_throw(c, FZ_ERROR_GENERIC, "page %d is not a separate object", i + 1);
    plan->page_num[i] = num;
    if (plan->page_of_obj[num] < 0) plan->page_of_obj[num] = i;
  }
}

// The explicit destination array that `dest` stands for (a name, a string, an action
// dictionary or already an array), or null.
pdf_obj* explicit_dest(fz_context* c, pdf_document* src, pdf_obj* dest) {
  for (int depth = 0; dest && depth < kMaxDestDepth; ++depth) {
    if (pdf_is_array(c, dest)) return dest;
    if (pdf_is_name(c, dest) || pdf_is_string(c, dest))
      dest = pdf_lookup_dest(c, src, dest);
    else if (pdf_is_dict(c, dest))
      dest = pdf_dict_get(c, dest, PDF_NAME(D));
    else
      return nullptr;
  }
  return nullptr;
}

// The source page an explicit destination points at, or -1.
int dest_page(fz_context* c, const Plan* plan, pdf_obj* array) {
  pdf_obj* first = pdf_array_get(c, array, 0);
  if (pdf_is_indirect(c, first)) {
    int num = pdf_to_num(c, first);
    return num > 0 && num < plan->xref_len ? plan->page_of_obj[num] : -1;
  }
  if (pdf_is_int(c, first)) {  // some writers give the page number itself
    int i = pdf_to_int(c, first);
    return i >= 0 && i < plan->page_count ? canonical(plan, i) : -1;
  }
  return -1;
}

// Where a link annotation's destination is: /Dest in the annotation, or /D in its GoTo action;
// `*holder` is left null for a link that leads to no page of this file (an address, another
// file, a named action, nothing).
void link_dest(fz_context* c, pdf_obj* annot, pdf_obj** holder, pdf_obj** key) {
  *holder = nullptr;
  if (pdf_dict_get(c, annot, PDF_NAME(Dest))) {
    *holder = annot;
    *key = PDF_NAME(Dest);
    return;
  }
  pdf_obj* action = pdf_dict_get(c, annot, PDF_NAME(A));
  if (!pdf_name_eq(c, pdf_dict_get(c, action, PDF_NAME(S)), PDF_NAME(GoTo))) return;
  *holder = action;
  *key = PDF_NAME(D);
}

// Whether a link annotation stays: one to a page that is not copied goes. `*dest` is set to the
// explicit destination of a kept internal link (borrowed), null for any other.
int keep_link(fz_context* c, const Plan* plan, pdf_obj* annot, pdf_obj** dest) {
  *dest = nullptr;
  pdf_obj* holder;
  pdf_obj* key;
  link_dest(c, annot, &holder, &key);
  if (!holder) return 1;
  pdf_obj* array = explicit_dest(c, plan->src, pdf_dict_get(c, holder, key));
  int target = array ? dest_page(c, plan, array) : -1;
  if (target < 0 || !plan->kept[target]) return 0;
  *dest = array;
  return 1;
}

// The dictionary of a source page; the xref keeps it alive.
pdf_obj* page_dict(fz_context* c, const Plan* plan, int page) {
  pdf_obj* obj = pdf_load_object(c, plan->src, plan->page_num[page]);
  pdf_drop_obj(c, obj);
  return obj;
}

int holds(fz_context* c, pdf_obj* annots, pdf_obj* target) {
  for (int i = 0, n = pdf_array_len(c, annots); i < n; ++i)
    if (pdf_resolve_indirect(c, pdf_array_get(c, annots, i)) == target) return 1;
  return 0;
}

// True when `ref` leads to an annotation of a page that is copied: of `own` (the annotations of
// the page at hand, where a popup or a reply nearly always is), or of any copied page, whose
// annotations are in plan->annots once taken and in the page's dictionary before.
int on_kept_page(fz_context* c, const Plan* plan, pdf_obj* own, pdf_obj* ref) {
  pdf_obj* target = pdf_resolve_indirect(c, ref);
  if (!target || holds(c, own, target)) return target != nullptr;
  for (int k = 0; k < plan->wanted_count; ++k) {
    int page = canonical(plan, plan->wanted[k]);
    if (plan->annots[page] && holds(c, plan->annots[page], target)) return 1;
    if (holds(c, pdf_dict_get(c, page_dict(c, plan, page), PDF_NAME(Annots)), target)) return 1;
  }
  return 0;
}

// Cuts an annotation loose from what belongs to pages left out: a reply (/IRT) or popup to an
// annotation of such a page, and the form field hierarchy (/Parent), whose /Kids reach the
// widgets of every page. A widget keeps the field entries it inherits, so it still shows.
void cut_loose(fz_context* c, const Plan* plan, pdf_obj* own, pdf_obj* annot) {
  pdf_obj* irt = pdf_dict_get(c, annot, PDF_NAME(IRT));
  if (irt && !on_kept_page(c, plan, own, irt)) pdf_dict_del(c, annot, PDF_NAME(IRT));
  pdf_obj* popup = pdf_dict_get(c, annot, PDF_NAME(Popup));
  if (popup && !on_kept_page(c, plan, own, popup)) pdf_dict_del(c, annot, PDF_NAME(Popup));
  pdf_obj* parent = pdf_dict_get(c, annot, PDF_NAME(Parent));
  if (!parent) return;
  if (pdf_name_eq(c, pdf_dict_get(c, annot, PDF_NAME(Subtype)), PDF_NAME(Popup))) {
    if (!on_kept_page(c, plan, own, parent)) pdf_dict_del(c, annot, PDF_NAME(Parent));
    return;
  }
  pdf_obj* inherited[] = {PDF_NAME(FT), PDF_NAME(Ff), PDF_NAME(V),
                          PDF_NAME(DA), PDF_NAME(Q),  PDF_NAME(T)};
  for (pdf_obj* key : inherited) {
    pdf_obj* value = pdf_dict_get_inheritable(c, annot, key);
    if (value && !pdf_dict_get(c, annot, key)) pdf_dict_put(c, annot, key, value);
  }
  pdf_dict_del(c, annot, PDF_NAME(Parent));
}

// Takes the annotations of source page `index` out of its dictionary `page` into
// plan->annots, keeping those that stay.
void take_annots(fz_context* c, Plan* plan, int index, pdf_obj* page) {
  pdf_obj* annots = pdf_dict_get(c, page, PDF_NAME(Annots));
  if (pdf_is_array(c, annots)) {
    int n = pdf_array_len(c, annots);
    // Both dropped with the plan, whatever happens below.
    pdf_obj* kept = plan->annots[index] = pdf_new_array(c, plan->src, n > 0 ? n : 1);
    pdf_obj* dests = plan->dests[index] = pdf_new_array(c, plan->src, n > 0 ? n : 1);
    for (int i = 0; i < n; ++i) {
      pdf_obj* annot = pdf_array_get(c, annots, i);
      if (!pdf_is_dict(c, annot)) continue;
      pdf_obj* dest = nullptr;
      if (pdf_name_eq(c, pdf_dict_get(c, annot, PDF_NAME(Subtype)), PDF_NAME(Link)) &&
          !keep_link(c, plan, annot, &dest))
        continue;
      cut_loose(c, plan, annots, annot);
      pdf_array_push(c, kept, annot);
      pdf_array_push(c, dests, dest ? dest : PDF_NULL);
    }
  }
  pdf_dict_del(c, page, PDF_NAME(Annots));
}

// What a copied page keeps of its dictionary.
int page_key_kept(fz_context* c, pdf_obj* key) {
  static pdf_obj* const keys[] = {PDF_NAME(Type),     PDF_NAME(Contents), PDF_NAME(Resources),
                                  PDF_NAME(MediaBox), PDF_NAME(CropBox),  PDF_NAME(BleedBox),
                                  PDF_NAME(TrimBox),  PDF_NAME(ArtBox),   PDF_NAME(Rotate),
                                  PDF_NAME(UserUnit), PDF_NAME(Group)};
  for (pdf_obj* k : keys)
    if (pdf_name_eq(c, key, k)) return 1;
  return 0;
}

// Cuts a copied page's dictionary down to what the page needs, inherited entries included.
void prepare_page_keys(fz_context* c, pdf_obj* page) {
  pdf_obj* inherited[] = {PDF_NAME(Resources), PDF_NAME(MediaBox), PDF_NAME(CropBox),
                          PDF_NAME(Rotate)};
  for (pdf_obj* key : inherited) {
    pdf_obj* value = pdf_dict_get_inheritable(c, page, key);
    if (value) pdf_dict_put(c, page, key, value);
  }
  for (int i = pdf_dict_len(c, page) - 1; i >= 0; --i) {
    pdf_obj* key = pdf_dict_get_key(c, page, i);
    if (!page_key_kept(c, key)) pdf_dict_del(c, page, key);
  }
}

void mark_kept(Plan* plan) {
  for (int i = 0; i < plan->page_count; ++i) plan->kept[i] = plan->seen[i] = 0;
  for (int k = 0; k < plan->wanted_count; ++k) plan->kept[canonical(plan, plan->wanted[k])] = 1;
}

// The annotations of wanted entries [from, to). Links look their targets up while every page is
// intact: all of them are taken before prepare_pages.
void prepare_annots(fz_context* c, Plan* plan, int from, int to) {
  for (int k = from; k < to; ++k) {
    int page = canonical(plan, plan->wanted[k]);
    if (plan->seen[page]) continue;
    plan->seen[page] = 1;
    // A repaired file can list pages whose objects were lost (they show blank).
    if (!plan->page_num[page])
      fz_throw(c, FZ_ERROR_GENERIC, "page %d is missing from the damaged file",
               plan->wanted[k] + 1);
    take_annots(c, plan, page, page_dict(c, plan, page));
  }
}

// The same page chosen twice: the second copy of wanted entry `k` needs an object of its own.
void add_second_copy(fz_context* c, Plan* plan, int k, pdf_obj* dict) {
  pdf_obj* copy = pdf_copy_dict(c, dict);
  pdf_obj* ref = nullptr;
  fz_var(ref);
  fz_var(copy);
  fz_try(c) {
    ref = pdf_add_object(c, plan->src, copy);
    plan->graft_num[k] = pdf_to_num(c, ref);
  }
  fz_always(c) {
    pdf_drop_obj(c, ref);
    pdf_drop_obj(c, copy);
  }
  fz_catch(c) {
    fz_rethrow(c);
  }
}

void prepare_pages(fz_context* c, Plan* plan) {
  for (int i = 0; i < plan->page_count; ++i) plan->seen[i] = 0;
  for (int k = 0; k < plan->wanted_count; ++k) {
    int page = canonical(plan, plan->wanted[k]);
    pdf_obj* dict = page_dict(c, plan, page);
    plan->graft_num[k] = plan->page_num[page];
    if (plan->seen[page]) {
      add_second_copy(c, plan, k, dict);
      continue;
    }
    plan->seen[page] = 1;
    prepare_page_keys(c, dict);
  }
  // Nothing may reach the pages that are not copied.
  for (int i = 0; i < plan->page_count; ++i)
    if (plan->page_num[i] && !plan->kept[canonical(plan, i)])
      pdf_update_object(c, plan->src, plan->page_num[i], PDF_NULL);
}

// Wanted entry `k`'s page grafted and appended to `kids`, the new file's one flat list of pages:
// pdf_insert_page walks the list for the last page at every call, which made a long merge
// quadratic.
void graft_page(fz_context* c, const Plan* plan, pdf_graft_map* map, int k, pdf_obj* pages,
                pdf_obj* kids) {
  pdf_obj* ref = pdf_new_indirect(c, plan->src, plan->graft_num[k], 0);
  pdf_obj* copy = nullptr;
  fz_var(ref);
  fz_var(copy);
  fz_try(c) {
    copy = pdf_graft_mapped_object(c, map, ref);
    plan->copy_num[k] = pdf_to_num(c, copy);
    pdf_array_push(c, kids, copy);
    pdf_dict_put(c, copy, PDF_NAME(Parent), pages);
    pdf_dict_put_int(c, pages, PDF_NAME(Count), pdf_array_len(c, kids));
  }
  fz_always(c) {
    pdf_drop_obj(c, copy);
    pdf_drop_obj(c, ref);
  }
  fz_catch(c) {
    fz_rethrow(c);
  }
}

void graft_pages(fz_context* c, const Plan* plan, pdf_graft_map* map, int from, int to) {
  pdf_obj* pages = pdf_dict_getp(c, pdf_trailer(c, plan->dst), "Root/Pages");
  pdf_obj* kids = pdf_dict_get(c, pages, PDF_NAME(Kids));
  for (int k = from; k < to; ++k) graft_page(c, plan, map, k, pages, kids);
}

// Wanted entry `k`'s annotations put into its page's copy. Runs once every page is grafted (see
// the top of the file).
// The copy of a kept internal link, `link`, given explicit destination `dest` (of the source)
// with the page of the new file in its first place.
void give_dest(fz_context* c, const Plan* plan, pdf_graft_map* map, pdf_obj* link, pdf_obj* dest) {
  pdf_obj* holder;
  pdf_obj* key;
  link_dest(c, link, &holder, &key);
  if (!holder) return;  // not seen in a grafted link, whose source had one
  const int n = pdf_array_len(c, dest);
  pdf_obj* page = pdf_new_indirect(c, plan->src, plan->page_num[dest_page(c, plan, dest)], 0);
  pdf_obj* copy = nullptr;
  fz_var(copy);
  fz_var(holder);
  fz_var(key);
  fz_try(c) {
    copy = pdf_new_array(c, plan->dst, n > 0 ? n : 1);
    pdf_array_push_drop(c, copy, pdf_graft_mapped_object(c, map, page));
    for (int i = 1; i < n; ++i)
      pdf_array_push_drop(c, copy, pdf_graft_mapped_object(c, map, pdf_array_get(c, dest, i)));
    pdf_dict_put(c, holder, key, copy);
  }
  fz_always(c) {
    pdf_drop_obj(c, copy);
    pdf_drop_obj(c, page);
  }
  fz_catch(c) {
    fz_rethrow(c);
  }
}

void graft_page_annots(fz_context* c, const Plan* plan, pdf_graft_map* map, int k) {
  int index = canonical(plan, plan->wanted[k]);
  pdf_obj* annots = plan->annots[index];
  if (!annots) return;
  pdf_obj* copy = pdf_graft_mapped_object(c, map, annots);
  fz_var(index);
  fz_try(c) {
    for (int i = 0, n = pdf_array_len(c, copy); i < n; ++i) {
      pdf_obj* dest = pdf_array_get(c, plan->dests[index], i);
      if (pdf_is_array(c, dest)) give_dest(c, plan, map, pdf_array_get(c, copy, i), dest);
    }
    pdf_obj* page = pdf_load_object(c, plan->dst, plan->copy_num[k]);
    pdf_drop_obj(c, page);  // the xref keeps it
    pdf_dict_put(c, page, PDF_NAME(Annots), copy);
  }
  fz_always(c) {
    pdf_drop_obj(c, copy);
  }
  fz_catch(c) {
    fz_rethrow(c);
  }
}

void graft_annots(fz_context* c, const Plan* plan, pdf_graft_map* map, int from, int to) {
  for (int k = from; k < to; ++k) graft_page_annots(c, plan, map, k);
}

// The wanted pages are taken this many at a time, so that `step` is told often: a step may end
// the copy (a cancelled merge) without waiting for a long source to be copied whole.
constexpr int kStepPages = 64;

// What a copy holds in MuPDF between its steps, dropped however it ends.
struct Held {
  pdf_graft_map* map = nullptr;
  std::vector<pdf_obj*> annots, dests;  // Plan::annots and Plan::dests
  ~Held() {
    pdf_drop_graft_map(ctx(), map);
    for (pdf_obj* a : annots) pdf_drop_obj(ctx(), a);
    for (pdf_obj* d : dests) pdf_drop_obj(ctx(), d);
  }
};

// Copies the pages of `sel` into `dst`; `step(annotated)` is told, between steps, how many of
// them are copied whole so far, and what it throws ends the copy.
void copy_selection(pdf_document* dst, PageSelection& sel, const std::function<void(int)>& step) {
  pdf_document* src = sel.source.raw();
  const int page_count = call([&](fz_context* c) { return pdf_count_pages(c, src); });
  const int xref_len = call([&](fz_context* c) { return pdf_xref_len(c, src); });
  for (int p : sel.pages)
    if (p < 0 || p >= page_count)
      throw Error("page " + std::to_string(p + 1) + " is not in the document (" +
                  std::to_string(page_count) + " pages)");

  const int wanted = static_cast<int>(sel.pages.size());
  std::vector<pdf_obj*> page_obj(static_cast<size_t>(page_count));
  std::vector<int> page_num(static_cast<size_t>(page_count));
  std::vector<int> page_of_obj(static_cast<size_t>(xref_len));
  std::vector<char> kept(static_cast<size_t>(page_count));
  std::vector<char> seen(static_cast<size_t>(page_count));
  Held held;
  held.annots.assign(static_cast<size_t>(page_count), nullptr);
  held.dests.assign(static_cast<size_t>(page_count), nullptr);
  std::vector<int> graft_num(sel.pages.size());
  std::vector<int> copy_num(sel.pages.size());
  Plan plan{src,
            dst,
            page_count,
            sel.pages.data(),
            wanted,
            xref_len,
            page_obj.data(),
            page_num.data(),
            page_of_obj.data(),
            kept.data(),
            seen.data(),
            held.annots.data(),
            held.dests.data(),
            graft_num.data(),
            copy_num.data()};
  Plan* p = &plan;
  // Runs `part(c, from, to)` over the wanted entries, a step at a time.
  auto in_steps = [&](auto part, bool copied) {
    for (int from = 0; from < wanted; from += kStepPages) {
      const int to = std::min(wanted, from + kStepPages);
      call([&](fz_context* c) { part(c, from, to); });
      if (step) step(copied ? to : 0);
    }
  };
  call([&](fz_context* c) {
    read_page_tree(c, p);
    mark_kept(p);
  });
  in_steps([&](fz_context* c, int from, int to) { prepare_annots(c, p, from, to); }, false);
  call([&](fz_context* c) {
    prepare_pages(c, p);
    held.map = pdf_new_graft_map(c, dst);
  });
  in_steps([&](fz_context* c, int from, int to) { graft_pages(c, p, held.map, from, to); }, false);
  in_steps([&](fz_context* c, int from, int to) { graft_annots(c, p, held.map, from, to); }, true);
}

// Turns copied page `index` of `dst` by `degrees` clockwise on top of its own /Rotate (which
// the copy holds itself, inherited or not).
void turn_page(pdf_document* dst, int index, int degrees) {
  call([&](fz_context* c) {
    pdf_obj* page = pdf_lookup_page_obj(c, dst, index);
    const int own = pdf_to_int(c, pdf_dict_get_inheritable(c, page, PDF_NAME(Rotate)));
    pdf_dict_put_int(c, page, PDF_NAME(Rotate), ((own + degrees) % 360 + 360) % 360);
  });
}

}  // namespace

Bytes copy_pages(std::vector<PageSelection> selections, const CopyProgress& progress) {
  DocRef dst = DocRef::adopt(call([](fz_context* c) { return pdf_create_document(c); }));
  int total = 0, done = 0;
  WriteOptions options;             // the new file is rarely larger than its sources together
  options.collect_garbage = false;  // it holds only what was grafted from the pages
  for (const PageSelection& sel : selections) {
    total += static_cast<int>(sel.pages.size());
    if (!sel.pages.empty() && sel.source.bytes())
      options.expected_size += sel.source.bytes()->size();
  }
  for (PageSelection& sel : selections) {
    if (sel.pages.empty()) continue;
    if (progress) progress(done, total);
    copy_selection(dst.get(), sel, [&](int copied) {
      if (progress) progress(done + copied, total);
    });
    for (size_t i = 0; i < sel.turns.size() && i < sel.pages.size(); ++i)
      if (sel.turns[i] % 360 != 0) turn_page(dst.get(), done + static_cast<int>(i), sel.turns[i]);
    // The copy holds everything it took (grafting copies stream data too): the source's objects
    // are freed before the next source is read, which keeps the memory the merge touches small.
    Document copied = std::move(sel.source);
    done += static_cast<int>(sel.pages.size());
  }
  if (progress) progress(done, total);
  return write_document(dst.get(), options).bytes;
}

}  // namespace pdf
