# The README's two commands: `make run` and `make test`.
BUILD_DIR ?= build
# One compile job per core, but no more than one per GiB of memory available now: a C++ job
# with the MuPDF headers takes up to half a GiB, and several builds may share the machine.
JOBS ?= $(shell n=$$(nproc); m=$$(awk '/MemAvailable/ {print int($$2 / 1048576)}' /proc/meminfo); \
	[ "$$m" -lt 1 ] && m=1; [ "$$m" -lt "$$n" ] && n=$$m; echo $$n)
CMAKE_FLAGS ?=

.PHONY: all build run test deps configure clean test-asan bench bench-cli bench-number bench-merge bench-big bench-screen bench-corpus fuzz-build fuzz \
	windows-deps windows test-windows

all: build

deps:
	@bash scripts/install-deps.sh

$(BUILD_DIR)/CMakeCache.txt:
	cmake -S . -B $(BUILD_DIR) $(CMAKE_FLAGS)

configure: $(BUILD_DIR)/CMakeCache.txt

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: deps build
	./$(BUILD_DIR)/quorel

test: deps build
	bash scripts/run-tests.sh $(BUILD_DIR)

test-asan: deps
	cmake -S . -B build-asan -DQUOREL_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
	cmake --build build-asan -j $(JOBS)
	bash scripts/run-tests.sh build-asan

bench: deps build
	./$(BUILD_DIR)/quorel_bench

# The page view and the Modify tab on two big manuals (installs them when missing).
bench-big: deps build
	bash bench/big_documents.sh $(BUILD_DIR)

# What reaches the screen, read from the X server: the editor beside MuPDF's viewer and xpdf
# (installed when missing) on two big manuals and a one-page file (first screen, scroll step,
# zoom step, zoom in the middle), with the editor's ratio to the fastest viewer, then the
# Modify tab's first thumbnails.
bench-screen: deps build
	bash bench/screen.sh $(BUILD_DIR)

# quorel-cli against mutool and qpdf on real PDFs (installs r-doc-pdf when missing).
bench-cli: deps build
	bash bench/cli_bench.sh $(BUILD_DIR)

# Numbering the 2415-page R reference manual, against PyMuPDF (both installed when missing).
bench-number: deps build
	bash bench/number_bench.sh $(BUILD_DIR)

# The merge of two long manuals and of three sources: quorel-cli beside mutool and qpdf, time and
# peak memory (installs the manuals when missing).
bench-merge: deps build
	bash bench/merge_bench.sh $(BUILD_DIR)

# Real manuals (installs them): censoring takes no character but the censored words', and every
# page with one small censure box is burned and compared (VALGRIND=1: the burn under valgrind too).
bench-corpus: deps build
	bash bench/censor_corpus.sh $(BUILD_DIR)
	bash bench/corpus_check.sh $(BUILD_DIR)

clean:
	rm -rf $(BUILD_DIR) build-asan $(WIN_DIR)

# Windows, cross-built with mingw-w64: the program's folder in $(WIN_DIR)/dist/Quorel and its
# zip; `make test-windows` runs the tests under Wine. At most 4 jobs unless JOBS says otherwise.
WIN_DIR ?= build-windows
WIN_JOBS ?= $(if $(filter 1 2 3,$(JOBS)),$(JOBS),4)

windows-deps:
	@bash scripts/install-deps.sh --windows
	JOBS=$(WIN_JOBS) bash scripts/build-windows-deps.sh $(WIN_DIR)/deps

$(WIN_DIR)/CMakeCache.txt:
	cmake -S . -B $(WIN_DIR) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=Release

windows: windows-deps $(WIN_DIR)/CMakeCache.txt
	cmake --build $(WIN_DIR) -j $(WIN_JOBS)
	cmake --build $(WIN_DIR) --target dist

test-windows: windows
	bash scripts/run-tests-windows.sh $(WIN_DIR)

# Fuzz targets (clang, libFuzzer, ASan+UBSan) in build-fuzz; `make fuzz` runs each in turn for
# FUZZ_SECONDS on a copy of its seed corpus, keeping crash inputs in build-fuzz/artifacts.
FUZZ_DIR ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_TARGETS := fuzz_preferences fuzz_language_file fuzz_annotation_json fuzz_burn
# The targets write their input to files and store preferences (with fsync): a memory-backed
# temporary folder keeps them fast. Each run gets its own, removed even after a crash.
FUZZ_TMPDIR ?= $(if $(wildcard /dev/shm/.),/dev/shm,/tmp)

fuzz-build:
	@bash scripts/install-deps.sh --fuzz
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_DIR) -DQUOREL_FUZZ=ON
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target $(FUZZ_TARGETS)

fuzz: fuzz-build
	@set -e; tmp=$$(mktemp -d -p $(FUZZ_TMPDIR) quorel-fuzz-run.XXXXXX); trap 'rm -rf "$$tmp"' EXIT; \
	for t in $(FUZZ_TARGETS); do \
	  rm -rf $(FUZZ_DIR)/corpus-run/$$t; mkdir -p $(FUZZ_DIR)/corpus-run/$$t $(FUZZ_DIR)/artifacts; \
	  cp fuzz/corpus/$$t/* $(FUZZ_DIR)/corpus-run/$$t/; \
	  echo "== $$t for $(FUZZ_SECONDS) s"; \
	  TMPDIR=$$tmp ./$(FUZZ_DIR)/fuzz/$$t -max_total_time=$(FUZZ_SECONDS) -timeout=10 -print_final_stats=1 \
	    -artifact_prefix=$(FUZZ_DIR)/artifacts/$$t- $(FUZZ_DIR)/corpus-run/$$t; \
	done
