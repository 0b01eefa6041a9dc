# The README's two commands: `make run` and `make test`.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all build run test deps configure clean test-asan bench bench-cli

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

# quorel-cli against mutool and qpdf on real PDFs (installs r-doc-pdf when missing).
bench-cli: deps build
	bash bench/cli_bench.sh $(BUILD_DIR)

clean:
	rm -rf $(BUILD_DIR) build-asan
