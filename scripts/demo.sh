#!/usr/bin/env bash
# The demo: builds zovsim and the model library, runs the demo case (a two-unit hydro plant whose
# unit 1 loses its load at 1 s) and draws its main channels.
#   out/demo.csv   every channel, one row per time step
#   out/demo.log   the run-time messages of the models
#   out/demo.png   speed, electrical and mechanical power, gate, terminal voltage, field voltage
#                  and stabilizer signal of both units
# On a fresh Debian machine it first installs what it needs (as root, or through sudo).
set -eu
cd "$(dirname "$0")/.."
case_file=${1:-cases/demo.case}

need=(cmake ninja-build g++ libgtest-dev gnuplot-nox)
missing=()
for p in "${need[@]}"; do dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p"); done
if [ ${#missing[@]} -gt 0 ]; then
  echo "== installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
fi

echo "== building"
cmake -S . -B build -G Ninja >/dev/null
ninja -C build zovsim ZOV_V34 >/dev/null

echo "== running $case_file"
mkdir -p out
build/zovsim --utf8 run "$case_file" --out out/demo.csv 2> >(tee out/demo.log >&2)
wait

# The channels of the plot, by their names in the CSV header: each unit's machine quantities and,
# where the unit has them, its governor's gate cell. Powers on the machine's own base.
header=$(head -1 out/demo.csv)
col() { # col NAME: the column number of a channel, empty when absent
  echo "$header" | tr ',' '\n' | grep -nxF "$1" | cut -d: -f1
}
sbase=$(awk '$1 == "sbase" { print $2 }' "$case_file")
sbase=${sbase:-100}
units=$(awk '$1 == "machine" { gsub("\x27", "", $3); print $2 "_" $3 }' "$case_file")
mbase_of() { # mbase_of BUS_ID
  awk -v u="$1" '$1 == "machine" { id = $3; gsub("\x27", "", id)
      if ($2 "_" id == u) for (i = 4; i < NF; i++) if ($i == "mbase") print $(i + 1) }' \
    "$case_file"
}
gate_of() { # gate_of BUS_ID: the gate cell of the unit's governor
  local name
  for name in $(echo "$header" | tr ',' '\n' | grep -E "@$1\.V3$"); do
    case $name in
    ALSTOM_HPC640@* | GOV_REIVAX_RTVX@*) echo "$name"; return ;;
    esac
  done
}

plots() { # plots QUANTITY: the gnuplot plot list of a quantity for every unit
  local what=$1 list="" u c c2 m t lt=1
  for u in $units; do
    t="${u%%_*}/${u#*_}" # bus/id
    case $what in
    power)
      m=$(mbase_of "$u"); m=${m:-100}
      c=$(col "$u.PELEC"); c2=$(col "$u.PMECH")
      list+="'out/demo.csv' using 1:(\$$c*$sbase/$m) with lines lt $lt title '$t Pe', "
      list+="'out/demo.csv' using 1:$c2 with lines lt $lt dt 2 title '$t Pm', "
      ;;
    gate)
      c=$(gate_of "$u")
      [ -n "$c" ] && list+="'out/demo.csv' using 1:$(col "$c") with lines lt $lt title '$t', "
      ;;
    *)
      c=$(col "$u.$what")
      list+="'out/demo.csv' using 1:$c with lines lt $lt title '$t', "
      ;;
    esac
    lt=$((lt + 1))
  done
  if [ -z "$list" ]; then # an empty panel that says so
    echo "set yrange [0:1]; set label 99 'none in this case' at graph 0.5,0.5 center"
    echo "plot 1/0 notitle; unset label 99; set autoscale y"
  else
    echo "plot ${list%, }"
  fi
}

tend=$(tail -1 out/demo.csv | cut -d, -f1)
terminal="pngcairo size 1400,1000 font ',10'"
echo 'set terminal' | gnuplot 2>&1 | grep -qw pngcairo || terminal="png size 1400,1000"
cat >out/demo.gp <<EOF
set terminal $terminal
set output 'out/demo.png'
set datafile separator ','
set termoption noenhanced
set xrange [0:$tend]
set key top right opaque
set grid
set xlabel 'time [s]'
set multiplot layout 4,2 title 'zovsim: $(basename "$case_file")'
set title 'speed deviation [pu]'
$(plots SPEED)
set title 'electrical (Pe) and mechanical (Pm) power [pu, machine base]'
$(plots power)
set title 'gate [pu]'
$(plots gate)
set title 'terminal voltage [pu]'
$(plots ETERM)
set title 'field voltage EFD [pu]'
$(plots EFD)
set title 'stabilizer signal VOTHSG [pu]'
$(plots VOTHSG)
set title 'reactive power [pu, system base]'
$(plots QELEC)
unset multiplot
EOF
gnuplot out/demo.gp 2> >(grep -v -e "Skipping data file with no valid points" -e "empty y range" >&2)
wait
echo "== channels: out/demo.csv, messages: out/demo.log, plot: out/demo.png"
