# make EXE=NAME [CXX=...]: the Release engine, built by CMake, copied to NAME, a path absolute
# or relative to this folder (OpenBench gives an absolute one). The engine is C++ only, so CC
# has nothing to choose.
EXE ?= tavik
BUILD_DIR ?= build-make
JOBS ?= $(shell nproc 2>/dev/null || echo 4)
CMAKE_CXX := $(if $(filter default environment,$(origin CXX)),,-DCMAKE_CXX_COMPILER=$(CXX))

.PHONY: all clean
all:
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF $(CMAKE_CXX)
	cmake --build $(BUILD_DIR) --target tavik -j $(JOBS)
	cp $(BUILD_DIR)/tavik "$(EXE)"

clean:
	rm -rf $(BUILD_DIR)
