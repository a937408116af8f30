#!/bin/sh
# Bounded fuzzing of the skin parser: run-fuzz.sh <kit_skin_fuzzer> [seconds]
# Build it with: cmake -S . -B build-fuzz -G Ninja -DTOLVEX_FUZZ=ON \
#   -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DTOLVEX_SANITIZE=address
#   && cmake --build build-fuzz --target kit_skin_fuzzer
set -e
fuzzer="$1"
seconds="${2:-30}"
here=$(cd "$(dirname "$0")" && pwd)
corpus=$(mktemp -d)
cp "$here/../../skin/BrowserDlg.xml" "$corpus/"
printf '<Window><VerticalLayout><Button name="b"/></VerticalLayout></Window>' > "$corpus/small.xml"
LSAN_OPTIONS="suppressions=$here/lsan.supp" QT_QPA_PLATFORM=offscreen "$fuzzer" -max_total_time="$seconds" -max_len=8192 -dict="$here/skin.dict" "$corpus"
rm -rf "$corpus"
