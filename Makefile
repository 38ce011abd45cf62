# The two ways in: `make play` builds the game and starts it, `make test`
# builds it three ways (g++, g++ with the sanitizers, clang++) and runs every
# test in each build.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: play build test test-release test-sanitize test-clang clean

play: build
	./build/zuba

build:
	cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DZUBA_TESTS=OFF
	cmake --build build -j $(JOBS) --target zuba

test: test-release test-sanitize test-clang

test-release:
	scripts/ensure-tools
	cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DZUBA_TESTS=ON
	cmake --build build -j $(JOBS)
	ctest --test-dir build --output-on-failure -j $(JOBS)

test-sanitize:
	scripts/ensure-tools
	cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DZUBA_SANITIZE=ON -DZUBA_TESTS=ON
	cmake --build build-sanitize -j $(JOBS)
	ctest --test-dir build-sanitize --output-on-failure -j $(JOBS)

test-clang:
	scripts/ensure-tools
	cmake -S . -B build-clang -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=clang++ -DZUBA_TESTS=ON
	cmake --build build-clang -j $(JOBS)
	ctest --test-dir build-clang --output-on-failure -j $(JOBS)

clean:
	rm -rf build build-sanitize build-clang
