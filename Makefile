# The two commands of the README: `make play` and `make test`.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=Release

.PHONY: play test build deps configure debug clean test-sanitize

play: build
	./$(BUILD)/overtake

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

deps:
	./scripts/install-deps

configure: deps
	@if [ ! -f $(BUILD)/CMakeCache.txt ]; then cmake -S . -B $(BUILD) $(CMAKE_FLAGS); fi

build: configure
	cmake --build $(BUILD) -j $(JOBS)

debug:
	$(MAKE) BUILD=build-debug CMAKE_FLAGS=-DCMAKE_BUILD_TYPE=Debug build

test-sanitize:
	$(MAKE) BUILD=build-asan CMAKE_FLAGS="-DCMAKE_BUILD_TYPE=Debug -DOT_SANITIZE=ON" test

clean:
	rm -rf $(BUILD)
