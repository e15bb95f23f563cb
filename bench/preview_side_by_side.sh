#!/usr/bin/env bash
# Times the component preview in its two halves and prints the ratios (ours / floor; 1 is the
# floor itself):
#   - the Ruby half: a mesh of TRIANGLES triangles streamed from Ruby through the geometry
#     methods (start_new_face, three add_vertex_full, add_face: five calls a triangle) into the
#     active preview, beside the same number of calls to an empty method of the extension
#     (dll_call_send_transform), the cost floor of one call at a time, and beside the same five
#     calls with the same arguments to methods that return at once (dll_call_start_new_face and
#     dll_call_add_edge with no preview open), the floor of passing that geometry through Ruby;
#   - the render half: bench/preview_render_tool, the imager's display list and render at
#     512 x 512, beside a minimal off-screen program drawing the same triangles from vertex arrays.
# Set BUILD to the build folder (default: build), TRIANGLES for the mesh (default: 100000),
# RUNS for the timed runs (the median is kept).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${BUILD:-build}
TRIANGLES=${TRIANGLES:-100000}
RUNS=${RUNS:-5}
tool="$BUILD/bench/preview_render_tool"
[[ -x "$tool" ]] || { echo "preview_side_by_side: $tool is missing; build first" >&2; exit 1; }
[[ -f "$BUILD/ruby/ZEV_VosTools_22_2015.so" ]] || { echo "preview_side_by_side: the extension is missing; build first" >&2; exit 1; }

echo "== the Ruby half: $TRIANGLES triangles streamed, $((TRIANGLES * 5)) calls"
ruby -I"$BUILD/ruby" -Itests/ruby - "$TRIANGLES" "$RUNS" <<'RUBY'
require 'tmpdir'
require 'support/sketchup'
Sketchup.active_model = Sketchup::Model.new('C:\\bench.skp')
require 'ZEV_VosTools_22_2015'
triangles = ARGV[0].to_i
runs = ARGV[1].to_i
z = ZEV_VosTools.new
n = Math.sqrt(triangles / 2.0).ceil
mesh = []
n.times do |i|
  n.times do |j|
    break if mesh.size >= triangles
    q = [[i, j], [i + 1, j], [i + 1, j + 1], [i, j + 1]].map { |x, y| [x.to_f, y.to_f, Math.sin(x * 0.3) * Math.cos(y * 0.2) * 3] }
    mesh << [q[0], q[1], q[2]] << [q[0], q[2], q[3]]
  end
end
mesh = mesh.first(triangles)
clock = -> { Process.clock_gettime(Process::CLOCK_MONOTONIC) }
median = ->(a) { a.sort[a.size / 2] }
stream = []
floor = []
same_arguments = []
runs.times do
  ZEV_Bridge.preview_open(512, 512)
  t = clock.call
  mesh.each do |a, b, c|
    z.dll_call_start_new_face(0)
    z.dll_call_add_vertex_full(a[0], a[1], a[2], 0.0, 0.0, 1.0)
    z.dll_call_add_vertex_full(b[0], b[1], b[2], 0.0, 0.0, 1.0)
    z.dll_call_add_vertex_full(c[0], c[1], c[2], 0.0, 0.0, 1.0)
    z.dll_call_add_face(0xC8C8C8)
  end
  stream << clock.call - t
  raise 'the stream lost triangles' unless ZEV_Bridge.preview_info[:triangles] == mesh.size
  ZEV_Bridge.preview_close
  t = clock.call
  mesh.each do |a, b, c|
    z.dll_call_send_transform(a, b)
    z.dll_call_send_transform(a, b)
    z.dll_call_send_transform(a, b)
    z.dll_call_send_transform(a, b)
    z.dll_call_send_transform(a, b)
  end
  floor << clock.call - t
  t = clock.call
  mesh.each do |a, b, c|
    z.dll_call_start_new_face(0)
    z.dll_call_add_edge(a[0], a[1], a[2], 0.0, 0.0, 1.0)
    z.dll_call_add_edge(b[0], b[1], b[2], 0.0, 0.0, 1.0)
    z.dll_call_add_edge(c[0], c[1], c[2], 0.0, 0.0, 1.0)
    z.dll_call_start_new_face(0xC8C8C8)
  end
  same_arguments << clock.call - t
end
s = median.call(stream)
f = median.call(floor)
g = median.call(same_arguments)
printf("stream %.0f ms, empty calls %.0f ms, ratio %.2f\n", s * 1000, f * 1000, s / f)
printf("stream %.0f ms, the same calls and arguments returning at once %.0f ms, ratio %.2f\n", s * 1000, g * 1000, s / g)
RUBY

echo "== the render half"
"$tool" "$TRIANGLES" "$RUNS"
