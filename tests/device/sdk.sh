#!/usr/bin/env bash
# The SDK archive as a GP2X developer gets it, with nothing but its README: the README's build
# lines, run as they stand in the unpacked folder, make hello.gpe from hello.cpp (C++17),
# hello-c.gpe from hello.c (C99) and, with -std=gnu++98, a C++98 program (HELLO98), with the EABI
# set; and hello.c and the C++98 program with the apcs-gnu set and its runtime. Each holds only
# ARMv4T code, runs on the device and draws the same frames as hello.cpp, frame for frame, then
# hands over to the menu at START. The kit's Makefile makes the same programs both ways, and the
# kit holds the demo's workspace with its font of 16 x 6 cells of 6 x 12 pixels.
#   sdk.sh SDK.zip HELLO98.cpp FONT_TEST.c OBJDUMP READELF WORKDIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
sdk=$1 hello98=$2 font=$3 objdump=$4 readelf=$5 work=$6
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
rm -rf "$work" && mkdir -p "$work"
(cd "$work" && cmake -E tar xf "$sdk") || fail "cannot unpack $sdk"
folder="$work/ostra-sdk"
readme="$folder/README-SDK.txt"
cp "$hello98" "$folder/hello98.cpp"

# The README's line that starts with this compiler and names this source.
line() {
    grep -E "^    $1 .* $2 " "$readme" || fail "no line of $1 for $2 in README-SDK.txt"
}
build() {
    (cd "$folder" && eval "$1") || fail "the README's build line fails: $1"
}
cxx=$(line 'arm-none-eabi-g\+\+' hello.cpp)
build "$cxx"
build "$(line arm-none-eabi-gcc hello.c)"
cxx98=${cxx//-std=c++17/-std=gnu++98}
cxx98=${cxx98//hello.cpp/hello98.cpp}
build "${cxx98//hello.gpe/hello98.gpe}"
# The old ABI: compiled by the armel compiler, linked by arm-none-eabi-gcc.
compile=$(line arm-linux-gnueabi-gcc hello.c)
link=$(line arm-none-eabi-gcc hello-apcs.o)
build "$compile"
build "$link"
compile98=${compile//arm-linux-gnueabi-gcc -std=c99/arm-linux-gnueabi-g++ -std=gnu++98 -fno-exceptions -fno-rtti -fno-threadsafe-statics}
compile98=${compile98//hello.c/hello98.cpp}
build "${compile98//hello-apcs.o/hello98-apcs.o}"
link98=${link//hello-apcs.o/hello98-apcs.o}
build "${link98//hello-apcs.gpe/hello98-apcs.gpe}"
# The Makefile, in a copy of the kit.
made="$work/made"
cp -r "$folder" "$made" && rm -f "$made"/*.gpe
make -s -C "$made" >"$work/make.txt" 2>&1 || fail "make fails: $(cat "$work/make.txt")"
make -s -C "$made" ABI=apcs-gnu >>"$work/make.txt" 2>&1 ||
    fail "make ABI=apcs-gnu fails: $(cat "$work/make.txt")"
for program in hello.gpe hello-c.gpe hello-apcs.gpe hello-c-apcs.gpe; do
    cp "$made/$program" "$folder/made-$program"
done
programs=(hello.gpe hello-c.gpe hello98.gpe hello-apcs.gpe hello98-apcs.gpe made-hello.gpe
    made-hello-c.gpe made-hello-apcs.gpe made-hello-c-apcs.gpe)
for program in "${programs[@]}"; do
    "$here/check_instructions.sh" "$objdump" "$readelf" "$folder/$program" >/dev/null ||
        fail "$program holds instructions the ARM920T lacks"
done

# The workspace: the model, the texture list and every texture it names, and the font, a 24-bit
# picture of 16 x 6 cells of 6 x 12 pixels.
ws="$folder/workspace"
for file in Model3D.vxm Polyvane.txt graphics/Font.bmp; do
    [ -s "$ws/$file" ] || fail "the kit's workspace has no $file"
done
for name in $(sed -e '/^[eE]/,$d' "$ws/Polyvane.txt"); do
    [ "$(stat -c %s "$ws/$name")" -eq 2048 ] || fail "the texture $name is not 2048 bytes"
done
# A C program built with the README's C line sets the font up from ostratxt.h's layout.
cp "$font" "$folder/font_test.c"
cline=$(line arm-none-eabi-gcc hello.c)
cline=${cline//hello.c/font_test.c}
build "${cline//hello-c.gpe/font_test.gpe}"
mkdir -p "$work/run-font/dev"
"$here/run_device.sh" "$work/run-font" "$ws" "$folder/font_test.gpe" ||
    fail "the font's layout does not hold"
size=$(od -A n -t d4 -j 18 -N 8 "$ws/graphics/Font.bmp" | xargs)
bits=$(od -A n -t u2 -j 28 -N 2 "$ws/graphics/Font.bmp" | xargs)
[ "$size $bits" = "96 72 24" ] || fail "the font is $size pixels of $bits bits, not 96 x 72 x 24"

# Each program after n frames: the button file gives n words without a button, then START; the
# framebuffer then holds frame n - 1, the last one shown.
run() { # program frames
    local root="$work/run-$1-$2"
    rm -rf "$root" && mkdir -p "$root/dev"
    for ((i = 0; i < $2; i++)); do printf '\x00\x00\x00\x00'; done >"$root/dev/GPIO"
    printf '\x00\x01\x00\x00' >>"$root/dev/GPIO"
    local status=0
    QEMU_OPTIONS=-strace "$here/run_device.sh" "$root" "$folder" "$folder/$1" \
        >"$root/trace.txt" 2>&1 || status=$?
    [ "$status" -eq 1 ] || fail "$1 ended with $status, not 1 (the menu cannot start in qemu)"
    grep -q 'execve("/usr/gp2x/gp2xmenu",{"/usr/gp2x/gp2xmenu",NULL})' "$root/trace.txt" ||
        fail "$1 did not hand over to the menu"
    echo "$root/dev/fb0"
}
for frames in 1 2 30; do
    reference=$(run hello.gpe $frames)
    # The two-colour background (0x0010, 0x0018 in alternate columns) and the yellow triangle.
    first=$(od -A n -t x4 -N 4 "$reference" | tr -d ' ')
    [ "$first" = 00180010 ] || fail "hello.gpe's first pixels are $first, not the background"
    yellow=$(od -A n -v -t x2 -w2 "$reference" | grep -c ffe0) || true
    [ "$yellow" -gt 3000 ] || fail "hello.gpe's frame $frames holds $yellow triangle pixels"
    for program in "${programs[@]:1}"; do
        cmp -s "$reference" "$(run "$program" $frames)" ||
            fail "$program draws another frame $((frames - 1)) than hello.gpe"
    done
done
echo "The SDK's build lines make hello.cpp, hello.c and a C++98 program with both object sets; all draw the same frames"
