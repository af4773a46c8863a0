# The README's commands. Build trees live under build/.
JOBS ?= $(shell nproc)
FUZZ_BUDGET_SECONDS ?= 90
FUZZ_SECONDS ?=
PYTHON := /usr/bin/python3
CMAKE_FLAGS ?=

.PHONY: all deps build test demo clang-tree sanitize fuzz bench clean

all: build

deps:
	@scripts/install-deps

# Each tree is configured on every run with its whole flag set, so that a
# changed flag (here or in CMAKE_FLAGS) takes effect in an existing tree;
# when nothing changed, CMake rewrites no build file and nothing recompiles.
build: deps
	@cmake -S . -B build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS) >/dev/null
	cmake --build build/release -j $(JOBS)

test: build
	cd build/release && ctest --output-on-failure -j $(JOBS)

demo: build
	@scripts/demo build/release

# One clang tree for the sanitizer run and for fuzzing: the library, the
# tests, the module and the fuzz programs, all with ASan+UBSan and the
# fuzzer's coverage instrumentation; optimised lightly, line tables only, and
# with assertions on. The test programs and tools are not optimised, as in
# every tree: with the instrumentation, -O1 nearly doubles their compile
# time, and they spend their run time in the library, which keeps -O1
# (fuzzing speed). Its unity batches are the plain ones of 16 files: each
# extra unit costs this tree about twice the release tree's header time.
CLANG_TREE := build/clang
clang-tree: deps
	@cmake -S . -B $(CLANG_TREE) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only" -DTAMRIC_TEST_OPTIMIZATION=-O0 \
	  -DTAMRIC_SANITIZE=ON -DTAMRIC_FUZZ=ON -DTAMRIC_BENCH=OFF -DTAMRIC_UNITY_BY_COST=OFF $(CMAKE_FLAGS) >/dev/null
	cmake --build $(CLANG_TREE) -j $(JOBS)

# The Python tests run in the system interpreter with the sanitizer runtimes
# preloaded (set up by CMake), so the module's instrumented code is checked too.
sanitize: clang-tree
	cd $(CLANG_TREE) && UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --output-on-failure -j $(JOBS)

# A fixed budget of FUZZ_BUDGET_SECONDS, shared by the targets over JOBS
# processes (each target at least 5 s); FUZZ_SECONDS, when given, runs each
# target that long instead.
fuzz: clang-tree
	@FUZZ_SECONDS=$(FUZZ_SECONDS) scripts/run-fuzz $(CLANG_TREE)/fuzz fuzz/corpus $(FUZZ_BUDGET_SECONDS) $(JOBS)

bench: build
	cmake --build build/release -j $(JOBS) --target tamric_bench
	@echo "== build/release/bench/tamric_bench"; build/release/bench/tamric_bench
	@echo "== bench/python_bench.py"; PYTHONPATH=build/release/python $(PYTHON) bench/python_bench.py

clean:
	rm -rf build
