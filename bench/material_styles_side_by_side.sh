#!/usr/bin/env bash
# Times saving and loading a material style of 200 materials through the styles dialog (the
# built extension over the host stand-in, as the tests drive it) beside `zip -r` and `unzip` of
# the same folder, and prints the ratios (ours / theirs; below 1 is faster). The archiver the
# module starts, run by itself on that folder (`7z a -tzip`, `7z x`), is printed too: it is the
# floor under the style's own times, which add the host's 200 script calls and the dialog.
# Our times are the dialog's run with the action less a run that only opens and closes it.
# Set BUILD to the build folder (default: build) and RUNS for the number of timed runs (the best
# counts).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${BUILD:-build}
RUNS=${RUNS:-3}
ls "$BUILD"/ruby/ZEV_VosTools_22_2015*.so >/dev/null 2>&1 || {
    echo "material_styles_side_by_side: the extension is missing in $BUILD/ruby; build first" >&2
    exit 1
}
for p in ruby zip unzip 7z; do
    command -v "$p" >/dev/null || { echo "material_styles_side_by_side: $p is missing" >&2; exit 1; }
done

RUNS=$RUNS ruby -I"$BUILD/ruby" -Itests/ruby - <<'RUBY'
require 'fileutils'
require 'tmpdir'

root = Dir.mktmpdir('zev_bench_styles_')
at_exit { FileUtils.rm_rf(root) }
ENV['ZEV_ROOT'] = root
ENV['ZEV_DRIVE_C'] = File.join(root, 'drive_c')
%w[ZEV_APPDATA ZEV_LOCAL_APPDATA TEMP ZEV_DEBUG_OUTPUT].each { |v| ENV.delete(v) }
FileUtils.mkdir_p(ENV['ZEV_DRIVE_C'])
require 'support/sketchup'
require 'ZEV_VosTools_22_2015'

runs = Integer(ENV.fetch('RUNS', '3'))
z = ZEV_VosTools.new
z.dll_call_init('', '', 'VosTools', 0, '17')
z.dll_call_set_application_folder(File.expand_path('examples'), '')
ZevHostScripts.tools = z
model = Sketchup::Model.new('C:/Bench/Styles.skp')
200.times do |i|
  name = "Material #{i}"
  model.materials.add(name, Sketchup::Material.new(name, Sketchup::Color.new(i % 256, (i * 7) % 256, (i * 13) % 256)))
end
Sketchup.active_model = model
z.dll_call_set_global_int('ilx_material_load_mode', 0)

clock = -> { Process.clock_gettime(Process::CLOCK_MONOTONIC) }
# The time spent in the host's scripts (the stand-in writes and reads the material files in Ruby).
$host_time = 0.0
timed = Module.new do
  %i[save_model_matl_to_folder save_model_matl_thumbnail_to_folder import_skm save_model_image].each do |f|
    define_method(f) do |*args|
      t = Process.clock_gettime(Process::CLOCK_MONOTONIC)
      super(*args)
    ensure
      $host_time += Process.clock_gettime(Process::CLOCK_MONOTONIC) - t
    end
  end
end
ZevHostScripts.singleton_class.prepend(timed)
host_best = lambda do |&block|
  Array.new(runs) do
    $host_time = 0.0
    t = clock.call
    block.call
    [clock.call - t, $host_time]
  end.min_by(&:first)
end
best = lambda do |&block|
  Array.new(runs) do
    t = clock.call
    block.call
    clock.call - t
  end.min
end
dialog = lambda do |*actions|
  ZEV_Headless.clear
  actions.each { |a| ZEV_Headless.queue(*a) }
  ZEV_Headless.queue(:click, 'Cancel')
  z.dll_call_load_dialog('lumivex_material_styles')
end
save = [[:click, 'Save Style...'], [:set_text, 'style_name', 'Bench'], [:click, 'OK'], [:answer, 'OK']]
load = [[:select, 'tree_select', 'Bench'], [:click, 'Load Style']]

dialog.call(*save)
style = Dir.glob(File.join(root, '**', 'Bench.MatlStyle')).first or abort('material_styles_side_by_side: no style was saved')
open_close = best.call { dialog.call }
ZevHostScripts.calls.clear
ours_save, host_save = host_best.call { dialog.call(*save) }
ours_load, host_load = host_best.call { dialog.call(*load) }
ours_save -= open_close
ours_load -= open_close
imported = ZevHostScripts.calls.count { |c| c[0] == :import_skm } / runs

# The same folder, as the last load left it in the working folder.
work = Dir.glob(File.join(root, '**', 'ZEV_Material_Style_Temp')).first or abort('no working folder')
bench = File.join(root, 'peer')
folder = File.join(bench, 'style')
FileUtils.mkdir_p(bench)
FileUtils.cp_r(work, folder)
files = Dir.children(folder).size
quiet = { out: File::NULL, err: File::NULL }
run = ->(*cmd, **opts) { system(*cmd, **quiet, **opts) or abort("material_styles_side_by_side: #{cmd.join(' ')} failed") }
zip_r = best.call do
  FileUtils.rm_f(File.join(bench, 'peer.zip'))
  run.call('zip', '-qr', File.join(bench, 'peer.zip'), '.', chdir: folder)
end
unzip = best.call do
  FileUtils.rm_rf(File.join(bench, 'unzipped'))
  run.call('unzip', '-qo', File.join(bench, 'peer.zip'), '-d', File.join(bench, 'unzipped'))
end
seven_a = best.call do
  FileUtils.rm_f(File.join(bench, 'seven.zip'))
  run.call('7z', 'a', '-tzip', File.join(bench, 'seven.zip'), File.join(folder, '*'))
end
seven_x = best.call do
  FileUtils.rm_rf(File.join(bench, 'seven'))
  run.call('7z', 'x', '-r', "-o#{File.join(bench, 'seven')}", style)
end

ms = ->(s) { format('%8.1f ms', s * 1000) }
puts "Material styles: a style of 200 materials (#{files} files, #{File.size(style)} bytes packed, #{imported} imports a load), best of #{runs}"
puts "  save style          #{ms.call(ours_save)}   zip -r #{ms.call(zip_r)}   ratio #{format('%.2f', ours_save / zip_r)}"
puts "  load style          #{ms.call(ours_load)}   unzip  #{ms.call(unzip)}   ratio #{format('%.2f', ours_load / unzip)}"
puts "  archiver alone: 7z a #{ms.call(seven_a)} (#{format('%.2f', seven_a / zip_r)} x zip -r), " \
     "7z x #{ms.call(seven_x)} (#{format('%.2f', seven_x / unzip)} x unzip)"
puts "  above the archiver: save #{format('%.2f', ours_save / seven_a)} x 7z a, load #{format('%.2f', ours_load / seven_x)} x 7z x"
puts "  less the host's scripts (save #{ms.call(host_save).strip}, load #{ms.call(host_load).strip}): " \
     "save #{format('%.2f', (ours_save - host_save) / zip_r)} x zip -r, #{format('%.2f', (ours_save - host_save) / seven_a)} x 7z a; " \
     "load #{format('%.2f', (ours_load - host_load) / unzip)} x unzip, #{format('%.2f', (ours_load - host_load) / seven_x)} x 7z x"
RUBY
