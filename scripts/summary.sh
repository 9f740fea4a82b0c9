# The figures of a run of scripts/test.sh and the one line that tells how
# it went, sourced by it (and by the suite's test of that line).
#
#   count KIND OUT LOG   adds a build's ctest run: OUT is what ctest printed,
#                        LOG its Testing/Temporary/LastTest.log
#   summary FUZZOUT OK   prints the line, from what the fuzzers printed and
#                        whether they ran to the end (1 or 0)

total=0 passed=0 failed=() skipped=()

# Adds a build's ctest run to the figures: its summary line and the tests
# that did not run, with the reason each gave (a GoogleTest skip's message,
# or a script's "SKIP: ..." line) from ctest's log of the run.
count() {
  local kind=$1 out=$2 log=$3 line
  line=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$out" | tail -1)
  if [ -z "$line" ]; then
    failed+=("$kind: ctest gave no summary")
    return
  fi
  local n_failed n_total
  n_failed=$(sed -E 's/.*passed, ([0-9]+) tests? failed.*/\1/' <<<"$line")
  n_total=$(sed -E 's/.*out of ([0-9]+).*/\1/' <<<"$line")
  total=$((total + n_total))
  local name
  while read -r name; do
    [ -n "$name" ] && failed+=("$kind: $name")
  done < <(sed -n '/^The following tests FAILED:/,/^[^[:space:]]/s/^[[:space:]]*[0-9]* - \([^ ]*\) (.*/\1/p' "$out")
  local n_skipped=0 reason
  while read -r name; do
    [ -n "$name" ] || continue
    n_skipped=$((n_skipped + 1))
    reason=$(awk -v t="$name" '
      /^[0-9]+\/[0-9]+ Test: / { if (on) exit; on = substr($0, index($0, "Test: ") + 6) == t; next }
      on && want { print; exit }
      on && /: Skipped$/ { want = 1; next }
      on && /^SKIP: / { sub(/^SKIP: /, ""); print; exit }' "$log")
    skipped+=("${reason:-no reason given}")
  done < <(sed -n '/^The following tests did not run:/,/^[^[:space:]]/s/^[[:space:]]*[0-9]* - \([^ ]*\) (Skipped).*/\1/p' "$out")
  passed=$((passed + n_total - n_failed - n_skipped))
}

# The line that tells how the run went, after the figures counted and
# what the fuzzers printed (fuzzout) and whether they ran to the end (ok).
summary() {
  local fuzzout=$1 fuzzok=$2 clean faults line
  clean=$(grep -c '^fuzz_[a-z0-9]*: .* no fault$' "$fuzzout" || true)
  faults=$(grep -o '^fuzz_[a-z0-9]*: FAULT FOUND' "$fuzzout" | sed 's/: FAULT FOUND//' | tr '\n' ' ' || true)
  line=""
  if [ ${#failed[@]} -eq 0 ] && [ ${#skipped[@]} -eq 0 ]; then
    line="all $total tests passed"
  else
    line="$passed of $total tests passed"
    if [ ${#skipped[@]} -gt 0 ]; then
      line="$line, ${#skipped[@]} skipped ($(printf '%s\n' "${skipped[@]}" | sort | uniq -c |
        sed -E 's/^ *([0-9]+) (.*)/\2: \1/' | paste -sd ';' - | sed 's/;/; /g'))"
    fi
    if [ ${#failed[@]} -gt 0 ]; then
      line="$line, ${#failed[@]} FAILED ($(printf '%s\n' "${failed[@]}" | paste -sd ';' - | sed 's/;/; /g'))"
    fi
  fi
  if [ -n "$faults" ]; then
    line="$line; the fuzzers FOUND FAULTS in ${faults% } ($clean clean)"
  elif [ "$fuzzok" = 1 ]; then
    line="$line, $clean fuzzers clean"
  else
    line="$line; the fuzzers did not run to the end"
  fi
  echo "== $line"
}
