# The two ways in: `make play` builds the game and starts it, `make test`
# checks the tree's format and lint, builds the game three ways (g++, g++
# with the sanitizers, clang++) and runs every test in each build, then
# builds and checks the Debian package, plays the game in nine real
# terminal emulators under Xvfb (`make test-terminals`) and plays the browser
# edition (`make web`) in headless Chromium, and plays the Windows edition
# (`make windows`) under wine. `make bench`, `make bench-web`, `make bench-windows`,
# `make fuzz` and `make soak` measure and try the game harder; none of them
# is part of `make test`. Every build is a preset of CMakePresets.json.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
FUZZ_SECONDS ?= 60

.PHONY: play build tools test lint build-release build-sanitize build-clang test-release test-sanitize test-clang \
  test-package test-terminals test-web package bench bench-web fuzz soak web clean \
  tools-windows windows test-windows bench-windows

play: build
	./build/zuba

build:
	cmake --preset play
	cmake --build --preset play -j $(JOBS)

test: lint test-release test-sanitize test-clang test-package test-terminals test-web test-windows

# What the tests, the benchmarks and the fuzzing need, installed where it is
# missing; make runs it once however many targets ask for it.
tools:
	scripts/ensure-tools

lint: tools
	scripts/lint

build-release build-sanitize build-clang: build-%: tools
	cmake --preset $*
	cmake --build --preset $* -j $(JOBS)

test-release test-sanitize test-clang: test-%: build-%
	ctest --preset $* -j $(JOBS)

package: tools
	cmake --preset package
	cmake --build --preset package -j $(JOBS)
	cd build-package && cpack -G DEB

test-package: package
	tests/package_check build-package/zuba_$$(sed -n 's/^project(zuba VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)_*.deb

test-terminals: build-release
	tests/terminal/emulators/run build/zuba build/terminals

# The browser edition as a static site in build-web/site. emcc's link step
# runs node, which must find its modules in Debian's module folder.
web: export NODE_PATH = /usr/share/nodejs
web: tools
	emcmake cmake --preset web
	cmake --build --preset web -j $(JOBS)

test-web: web
	cd tests/web && node --test

bench-web: web
	cd tests/web && node bench.mjs

# The Windows edition, cross-compiled by mingw-w64, and its zip; its tests
# play it under wine, and only they need wine.
tools-windows:
	scripts/ensure-tools windows

windows: tools-windows
	cmake --preset windows
	cmake --build --preset windows -j $(JOBS)
	scripts/package-windows build-windows

test-windows: windows
	cmake --build --preset windows --target console_probe -j $(JOBS)
	tests/windows/package_check build-windows/zuba-$$(sed -n 's/^project(zuba VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)-windows-x64.zip
	tests/windows/golden build-windows/zuba.exe build-windows/wineprefix
	tests/windows/console/run build-windows/zuba.exe build-windows/console_probe.exe build-windows/console

bench-windows: windows
	cmake --build --preset windows --target console_probe -j $(JOBS)
	bench/windows_idle build-windows/zuba.exe build-windows/console_probe.exe build-windows/bench

bench: tools
	cmake --preset bench
	cmake --build --preset bench -j $(JOBS)
	bench/run build-bench

fuzz: tools
	cmake --preset fuzz
	cmake --build --preset fuzz -j $(JOBS)
	fuzz/run build-fuzz $(FUZZ_SECONDS)

soak: build-release
	tests/soak/run build/zuba long

clean:
	rm -rf build build-sanitize build-clang build-bench build-fuzz build-package build-web build-windows
