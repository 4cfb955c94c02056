#!/usr/bin/env bash
# Checks a built plugin the way a host sees it: exactly the ten exports under their
# undecorated names and, for the DLL, the module name Corvalin.dll; libraries it imports
# are the system's only (the runtimes are linked in).
#   check_exports.sh pe  <objdump> <Corvalin.dll>
#   check_exports.sh elf <nm> <objdump> <libcorvalin.so> [sanitized]
# A sanitized build may also need the sanitizers' runtimes.
set -uo pipefail
export LC_ALL=C

expected=$(printf '%s\n' Init Uninit Setting Enable Disable GetPluginVersion \
  onGroupMsg onFriendMsg onEventMsg onGuildMsg | sort)
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
compare_names() {  # what actual
  if [[ $2 != "$expected" ]]; then
    fail "$1 differ from the ten exports"
    diff <(echo "$expected") <(echo "$2") | sed 's/^/  /'
  fi
}

case ${1:-} in
  pe)
    objdump=$2 file=$3
    dump=$("$objdump" -p "$file") || { fail "$objdump cannot read $file"; exit 1; }
    "$objdump" -f "$file" | grep -q 'file format pei-i386' || fail "$file is not an i686 PE image"
    module=$(sed -n 's/^Name[[:space:]]\+[0-9a-f]\+ \(.*\)$/\1/p' <<<"$dump")
    [[ $module == Corvalin.dll ]] || fail "export directory names the module '$module', not Corvalin.dll"
    names=$(sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/s/^[[:space:]]*\[ *[0-9]\+\] \(.*\)$/\1/p' <<<"$dump" | sort)
    compare_names "exported names" "$names"
    # DLLs every supported Windows ships in its system folder.
    system='^(kernel32|user32|gdi32|comctl32|comdlg32|advapi32|shell32|shlwapi|ole32|oleaut32|dbghelp|msvcrt|ws2_32|version|imm32|uxtheme)\.dll$'
    imports=$(sed -n 's/^[[:space:]]*DLL Name: \(.*\)$/\1/p' <<<"$dump")
    [[ -n $imports ]] || fail "no import table found"
    while read -r dll; do
      [[ -z $dll ]] || grep -qiE "$system" <<<"$dll" || fail "imports $dll, which is not a system DLL"
    done <<<"$imports"
    echo "module: $module"
    echo "imports: $(tr '\n' ' ' <<<"$imports")"
    ;;
  elf)
    nm=$2 objdump=$3 file=$4 sanitized=${5:-}
    names=$("$nm" -D --defined-only "$file" | awk '$2 ~ /^[TtWi]$/ {print $3}' | sort) ||
      { fail "$nm cannot read $file"; exit 1; }
    compare_names "exported functions" "$names"
    others=$("$nm" -D --defined-only "$file" | awk '$2 !~ /^[TtWi]$/ {print $3}')
    [[ -z $others ]] || fail "exports data symbols: $(tr '\n' ' ' <<<"$others")"
    runtimes='libc|libm|libdl|libpthread|libstdc\+\+|libgcc_s|ld-linux[-a-z0-9_]*'
    [[ $sanitized == sanitized ]] && runtimes+='|libasan|libubsan|libtsan'
    system="^($runtimes)\.so(\.[0-9]+)*\$"
    imports=$("$objdump" -p "$file" | awk '$1 == "NEEDED" {print $2}')
    while read -r lib; do
      [[ -z $lib ]] || grep -qE "$system" <<<"$lib" || fail "needs $lib, which is not a system library"
    done <<<"$imports"
    echo "needs: $(tr '\n' ' ' <<<"$imports")"
    ;;
  *)
    echo "usage: $0 pe <objdump> <dll> | elf <nm> <objdump> <so>" >&2
    exit 2
    ;;
esac

echo "exports: $(tr '\n' ' ' <<<"$names")"
if ((failures)); then
  echo "$failures check(s) failed for $file"
  exit 1
fi
echo "all export checks passed for $file"
