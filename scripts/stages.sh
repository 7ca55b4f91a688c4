# Sourced by the project's scripts: stage <name> <command...> runs the command and prints how long
# it took; stage_summary prints every stage's time once more, for the CI log's last lines.
stage_names=()
stage_times=()
stage() {
    local name=$1 start rc=0
    shift
    start=$(date +%s)
    "$@" || rc=$?
    stage_names+=("$name")
    stage_times+=("$(($(date +%s) - start))")
    echo "--- stage '$name': ${stage_times[-1]} s$([ $rc -eq 0 ] || echo " (exit status $rc)")"
    return $rc
}
stage_summary() {
    local i total=0
    echo "--- time of each stage:"
    for i in "${!stage_names[@]}"; do
        printf -- '---   %-20s %6d s\n' "${stage_names[$i]}" "${stage_times[$i]}"
        total=$((total + stage_times[i]))
    done
    printf -- '---   %-20s %6d s\n' "all" "$total"
}
