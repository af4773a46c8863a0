# The README's commands. Build trees live under build/.
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 30
PYTHON := /usr/bin/python3
CMAKE_FLAGS ?=

.PHONY: all deps build test demo sanitize fuzz bench clean

all: build

deps:
	@scripts/install-deps

build/release/CMakeCache.txt:
	cmake -S . -B build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)

build: deps build/release/CMakeCache.txt
	cmake --build build/release -j $(JOBS)

test: build
	cd build/release && ctest --output-on-failure -j $(JOBS)

demo: build
	@scripts/demo build/release

build/asan/CMakeCache.txt:
	cmake -S . -B build/asan -DCMAKE_BUILD_TYPE=Debug -DTAMRIC_SANITIZE=ON -DTAMRIC_BENCH=OFF $(CMAKE_FLAGS)

# The Python tests run in the system interpreter with the sanitizer runtimes
# preloaded (set up by CMake), so the module's instrumented code is checked too.
sanitize: deps build/asan/CMakeCache.txt
	cmake --build build/asan -j $(JOBS)
	cd build/asan && UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --output-on-failure -j $(JOBS)

build/fuzz/CMakeCache.txt:
	cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAMRIC_FUZZ=ON \
	  -DCMAKE_CXX_COMPILER=clang++ $(CMAKE_FLAGS)

fuzz: deps build/fuzz/CMakeCache.txt
	cmake --build build/fuzz -j $(JOBS)
	@scripts/run-fuzz build/fuzz/fuzz fuzz/corpus $(FUZZ_SECONDS) $(JOBS)

bench: build
	@for b in build/release/bench/*; do echo "== $$b"; $$b; done
	@echo "== bench/python_bench.py"; PYTHONPATH=build/release/python $(PYTHON) bench/python_bench.py

clean:
	rm -rf build
