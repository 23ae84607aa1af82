#!/usr/bin/env bash
# The main job: installs what is missing, builds, and runs the reference host on its embedded
# default station (laid out on first use, see the README), with local peers where a service needs
# one. With arguments, runs just that host command:  bash scripts/run-host.sh modbus --help
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$top/scripts/install-deps.sh"
host="$top/build/bin/halvexa-host"
if [[ $# -gt 0 ]]; then
  bash "$top/scripts/build.sh" normal halvexa-host
  exec "$host" --log-level 4 "$@"
fi
# Only what the tour runs: the host (with the libraries it loads) and the Modbus test device.
bash "$top/scripts/build.sh" normal halvexa-host modbus_server

scratch=$(mktemp -d /tmp/halvexa-tour.XXXXXX)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; wait "$p" 2>/dev/null || true; done
  rm -rf "$scratch"
}
trap cleanup EXIT
source "$top/scripts/command-line.sh"
# step TITLE ARGS...: echoes and runs one host command; $level is its log level (default 4).
step() {
  printf '\n=== %s\n$ halvexa-host %s\n' "$1" "$(shown --log-level "${level:-4}" "${@:2}")"
  "$host" --log-level "${level:-4}" "${@:2}"
}

step "the library loads and registers its log channels" start
step "the machine as the library sees it" sysinfo
step "the station's registry settings" registry

# Mail: a local SMTP server takes the mail and keeps it as it arrived.
printf '\n=== a notification mail through a local SMTP server\n'
bash "$top/scripts/mail-demo.sh" "$scratch/mail" | grep -v '^the mail as'
echo "as it arrived:"; sed -n '1,/^\r\?$/p' "$scratch/mail/1.eml" | grep -E '^(To|From|Subject|Content-Type):' | sed 's/^/  /'

# Modbus: a small device of our own on a free port of 127.0.0.1.
coproc MODBUS { exec "$top/build/bin/modbus_server"; }
pids+=("$MODBUS_PID")
read -r _ port <&"${MODBUS[0]}"
step "poll a Modbus device and switch output 3" modbus --ip 127.0.0.1 --port "$port" --di 8 --do 8 --set 3=on

# Location folders: two cameras swap their locations in every date folder.
rec="$scratch/rec"
for d in 2026-12-30 2026-12-31; do
  for l in 7-Lobby 9-Gate; do mkdir -p "$rec/$d/$l" && : >"$rec/$d/$l/$d.db"; done
done
step "swap two location folders in every date folder" location rename "$rec" Loc7-Lobby=Loc9 Loc9-Gate=Loc7
ls "$rec"/*

# The default station's databases, and a recording folder on its share connected and released.
station=${HALVEXA_STATION:-${XDG_STATE_HOME:-$HOME/.local/state}/halvexa/station}
step "open the default station's databases" db station
mkdir -p "$station/shares/nas1/rec/cam1"
step "connect a recording folder on the station's network share" nas '\\nas1\rec\cam1'
step "write the recording document of the station's recording path" recdoc station write
printf 'the document:\n'; sed 's/^/  /' "$station/shares/nas1/rec/Recording Doc.csv"

# The scheduled reboot: the default station keeps its schedule switched off; its reboot program
# only notes a request in reboot-requests.log.
step "read the station's reboot schedule" reboot || echo "(this station holds no reboot schedule)"

# Short messages: the test modem on a pseudo-terminal stands in for the station's GSM modem.
# It prints its terminal's path first (the Modbus device holds the one coprocess bash allows).
/usr/bin/python3 "$top/tests/peers/gsm_modem.py" --log "$scratch/modem.log" >"$scratch/modem.tty" &
pids+=("$!")
for _ in $(seq 50); do [[ -s "$scratch/modem.tty" ]] && break; sleep 0.1; done
read -r modem <"$scratch/modem.tty"
# The default station stores no GSM modem (no GSMModem row, which the library notes at level 4):
# --port names the test modem instead, and the step shows levels up to 3.
level=3 step "send a short message through a GSM modem (the default station stores none: --port names the test modem)" sms station --port "$modem" --to +4917012345678 --text 'Door 1 forced'
echo "the modem received:"; grep -E '^AT\+CMGS|^PDU' "$scratch/modem.log" | sed 's/^/  /'
