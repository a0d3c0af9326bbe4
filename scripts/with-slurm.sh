#!/usr/bin/env bash
# Runs a command beside a one-node Slurm of its own: munged, slurmctld and
# slurmd started as root on 127.0.0.1, every file of theirs (key, sockets,
# configuration, state, logs, PID files) below one temporary folder, nothing
# written to /etc and no systemd needed. The command sees SLURM_CONF, so
# sbatch, squeue, scontrol and scancel talk to this Slurm; when it ends, however
# it ends, the jobs left are cancelled, each daemon is stopped by its PID file
# and the folder is removed. Exits with the command's status.
#
# Where this Slurm cannot run (not root, slurm-wlm or munge not installed, a
# daemon that does not come up), it says why and exits 77, which the tests
# that need it take as "skipped".
#
# Usage: scripts/with-slurm.sh COMMAND [ARGUMENT...]
#        scripts/with-slurm.sh bash          # a shell with a Slurm to try things on
set -euo pipefail
(($# > 0)) || { echo "usage: $0 COMMAND [ARGUMENT...]" >&2; exit 2; }

skip() {
  echo "No Slurm to run on, skipped: $1" >&2
  exit 77
}
[[ $(id -u) -eq 0 ]] || skip "starting the daemons needs root (this is $(id -un))"
for program in munged slurmctld slurmd sbatch squeue scancel sinfo; do
  command -v "$program" >/dev/null || PATH=$PATH:/usr/sbin:/sbin
  command -v "$program" >/dev/null || skip "$program is missing (scripts/bootstrap.sh installs slurm-wlm and munge)"
done

root=$(mktemp -d "${TMPDIR:-/tmp}/quillmere-slurm.XXXXXX")
mkdir -m 700 "$root/munge" "$root/state" "$root/spool" "$root/log"
export SLURM_CONF=$root/slurm.conf

# Stops what was started: first the jobs (a job's slurmstepd lives on
# without slurmd), then the daemons by their PID files, then the folder.
stop() {
  local pids=() alive=() pid
  if [[ -s $root/log/slurmctld.pid ]]; then
    scancel --user=root 2>/dev/null || true
    for _ in $(seq 100); do
      [[ -z $(squeue --noheader --format=%i 2>/dev/null) ]] && break
      sleep 0.1
    done
  fi
  for daemon in slurmd slurmctld munged; do
    [[ -s $root/log/$daemon.pid ]] && pids+=("$(<"$root/log/$daemon.pid")")
  done
  for pid in "${pids[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  # Each saves its state and goes within a second or two; one that hangs is killed.
  for _ in $(seq 100); do
    alive=()
    for pid in "${pids[@]}"; do
      kill -0 "$pid" 2>/dev/null && alive+=("$pid")
    done
    ((${#alive[@]} > 0)) || break
    sleep 0.1
  done
  for pid in "${alive[@]}"; do
    kill -KILL "$pid" 2>/dev/null || true
  done
  rm -rf "$root"
}
trap stop EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# Whatever is said about a daemon that did not come up, then the skip.
not_started() {
  for log in "$root"/log/*.log; do
    [[ -s $log ]] && { echo "--- $(basename "$log"), last lines:"; tail -n 15 "$log"; } >&2
  done
  skip "$1"
}

# Two TCP ports free on 127.0.0.1 now, so that Slurms of several test runs on
# one machine do not meet.
read -r controller_port node_port < <(/usr/bin/python3 - <<'EOF'
import socket
sockets = [socket.socket() for _ in range(2)]
for s in sockets:
    s.bind(("127.0.0.1", 0))
print(*(s.getsockname()[1] for s in sockets))
EOF
)

dd if=/dev/urandom of="$root/munge/munge.key" bs=1024 count=1 status=none
chmod 400 "$root/munge/munge.key"
socket=$root/munge/munge.socket
munged --force --socket="$socket" --key-file="$root/munge/munge.key" \
  --pid-file="$root/log/munged.pid" --log-file="$root/log/munged.log" \
  --seed-file="$root/munge/munged.seed" || not_started "munged did not start"

# The node as slurmd sees it: its name, CPUs and memory (sockets, cores and
# threads left out, so that every CPU is one a task can have).
node=$(slurmd -C | head -n 1)
name=$(sed -n 's/^NodeName=\([^ ]*\).*/\1/p' <<<"$node")
cpus=$(sed -n 's/.* CPUs=\([0-9]*\).*/\1/p' <<<"$node")
memory=$(sed -n 's/.* RealMemory=\([0-9]*\).*/\1/p' <<<"$node")
[[ -n $name && -n $cpus && -n $memory ]] || not_started "slurmd -C did not describe this node: $node"

cat >"$SLURM_CONF" <<EOF
ClusterName=quillmere-test
SlurmctldHost=$name(127.0.0.1)
SlurmctldPort=$controller_port
SlurmdPort=$node_port
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$socket
StateSaveLocation=$root/state
SlurmdSpoolDir=$root/spool
SlurmctldPidFile=$root/log/slurmctld.pid
SlurmdPidFile=$root/log/slurmd.pid
SlurmctldLogFile=$root/log/slurmctld.log
SlurmdLogFile=$root/log/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
SelectType=select/cons_tres
SelectTypeParameters=CR_Core_Memory
SchedulerParameters=batch_sched_delay=0
MailProg=/bin/true
ReturnToService=2
NodeName=$name NodeAddr=127.0.0.1 CPUs=$cpus RealMemory=$memory State=UNKNOWN
PartitionName=quillmere Nodes=$name Default=YES MaxTime=INFINITE State=UP
EOF

slurmctld || not_started "slurmctld did not start"
slurmd || not_started "slurmd did not start"
# Ready when the node takes jobs; a deadline only against a hang.
for _ in $(seq 600); do
  [[ $(sinfo --noheader --nodes="$name" --format=%t 2>/dev/null) == idle ]] && break
  sleep 0.1
done
[[ $(sinfo --noheader --nodes="$name" --format=%t 2>/dev/null) == idle ]] ||
  not_started "the node did not become idle within a minute"

status=0
"$@" || status=$?
exit "$status"
