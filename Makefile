# `make run` sets up, builds and starts the editor; `make test` sets up, builds and runs every test.
BUILD ?= build
CMAKE_FLAGS ?=

.PHONY: setup build run test clean

setup:
	bash scripts/setup

build: setup
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)
	cmake --build $(BUILD)

run: build
	./$(BUILD)/src/platform/vornalith

test: build
	cd $(BUILD) && ctest --output-on-failure -j$$(nproc) --timeout 600

clean:
	rm -rf $(BUILD)
