#!/usr/bin/env bash
# Times saving and loading a material style of 200 materials through the styles dialog (the
# built extension over the host stand-in, as the tests drive it) beside `zip -r` and `unzip` of
# the same folder, and prints the ratios (ours / theirs; below 1 is faster). The archiver the
# module starts, run by itself on that folder (`7z a -tzip`, `7z x`), is printed too: it is the
# floor under the style's own times, which add the host's 200 script calls and the dialog.
# Our times are the dialog's run with the action less a run that only opens and closes it. Each
# round runs ours and every peer once, one after the other, so that a shared machine's load falls
# on all alike; the medians of the rounds are printed, and the ratios are medians of each round's
# ratio. Set BUILD to the build folder (default: build), RUNS for the number of rounds, and
# VERBOSE=1 to see every round.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${BUILD:-build}
RUNS=${RUNS:-7}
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

runs = Integer(ENV.fetch('RUNS', '7'))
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
# The time spent in the host's scripts and undo steps (the stand-in writes and reads the material
# files in Ruby and copies the model's materials for undo).
$host_time = 0.0
timer = lambda do |names|
  Module.new do
    names.each do |f|
      define_method(f) do |*args|
        t = Process.clock_gettime(Process::CLOCK_MONOTONIC)
        super(*args)
      ensure
        $host_time += Process.clock_gettime(Process::CLOCK_MONOTONIC) - t
      end
    end
  end
end
ZevHostScripts.singleton_class.prepend(timer.call(%i[save_model_matl_to_folder save_model_matl_thumbnail_to_folder
                                                     import_skm save_model_image]))
Sketchup::Model.prepend(timer.call(%i[start_operation commit_operation]))
timed = lambda do |&block|
  t = clock.call
  block.call
  clock.call - t
end
host_timed = lambda do |&block|
  $host_time = 0.0
  [timed.call(&block), $host_time]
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
# The folder the save packed, as it lies in the working folder.
work = Dir.glob(File.join(root, '**', 'ZEV_Material_Style_Temp')).first or abort('no working folder')
bench = File.join(root, 'peer')
folder = File.join(bench, 'style')
FileUtils.mkdir_p(bench)
FileUtils.cp_r(work, folder)
files = Dir.children(folder).size
quiet = { out: File::NULL, err: File::NULL }
run = ->(*cmd, **opts) { system(*cmd, **quiet, **opts) or abort("material_styles_side_by_side: #{cmd.join(' ')} failed") }
median = ->(values) { values.sort[values.size / 2] }
# The dialog opened and closed with no style selected: what our times leave out.
open_close = median.call(Array.new(runs) { timed.call { dialog.call } })
ZevHostScripts.calls.clear

# The saves and their peers first, then the loads and theirs: a load follows a load, as after a
# save the file system is still busy with what the save wrote.
save_rounds = Array.new(runs) do
  r = {}
  r[:save], r[:host_save] = host_timed.call { dialog.call(*save) }
  r[:save] -= open_close
  r[:zip] = timed.call do
    FileUtils.rm_f(File.join(bench, 'peer.zip'))
    run.call('zip', '-qr', File.join(bench, 'peer.zip'), '.', chdir: folder)
  end
  r[:seven_a] = timed.call do
    FileUtils.rm_f(File.join(bench, 'seven.zip'))
    run.call('7z', 'a', '-tzip', File.join(bench, 'seven.zip'), File.join(folder, '*'))
  end
  r
end
load_rounds = Array.new(runs) do
  r = {}
  r[:load], r[:host_load] = host_timed.call { dialog.call(*load) }
  r[:load] -= open_close
  r[:unzip] = timed.call do
    FileUtils.rm_rf(File.join(bench, 'unzipped'))
    run.call('unzip', '-qo', File.join(bench, 'peer.zip'), '-d', File.join(bench, 'unzipped'))
  end
  r[:seven_x] = timed.call do
    FileUtils.rm_rf(File.join(bench, 'seven'))
    run.call('7z', 'x', '-r', "-o#{File.join(bench, 'seven')}", style)
  end
  r
end
rounds = save_rounds.zip(load_rounds).map { |a, b| a.merge(b) }
rounds.each { |r| warn r.transform_values { |v| (v * 1000).round(1) }.inspect } if ENV["VERBOSE"]
imported = ZevHostScripts.calls.count { |c| c[0] == :import_skm } / runs

med = ->(key) { median.call(rounds.map { |r| r[key] }) }
ratio = ->(a, b) { format('%.2f', median.call(rounds.map { |r| a.call(r) / r[b] })) }
ms = ->(s) { format('%8.1f ms', s * 1000) }
save_less = ->(r) { r[:save] - r[:host_save] }
load_less = ->(r) { r[:load] - r[:host_load] }
puts "Material styles: a style of 200 materials (#{files} files, #{File.size(style)} bytes packed, #{imported} imports a load), median of #{runs} rounds"
puts "  save style          #{ms.call(med.call(:save))}   zip -r #{ms.call(med.call(:zip))}   ratio #{ratio.call(->(r) { r[:save] }, :zip)}"
puts "  load style          #{ms.call(med.call(:load))}   unzip  #{ms.call(med.call(:unzip))}   ratio #{ratio.call(->(r) { r[:load] }, :unzip)}"
puts "  archiver alone: 7z a #{ms.call(med.call(:seven_a))} (#{ratio.call(->(r) { r[:seven_a] }, :zip)} x zip -r), " \
     "7z x #{ms.call(med.call(:seven_x))} (#{ratio.call(->(r) { r[:seven_x] }, :unzip)} x unzip)"
puts "  above the archiver: save #{ratio.call(->(r) { r[:save] }, :seven_a)} x 7z a, load #{ratio.call(->(r) { r[:load] }, :seven_x)} x 7z x"
puts "  less the host's scripts and undo steps (save #{ms.call(med.call(:host_save)).strip}, load #{ms.call(med.call(:host_load)).strip}): " \
     "save #{ratio.call(save_less, :zip)} x zip -r, #{ratio.call(save_less, :seven_a)} x 7z a; " \
     "load #{ratio.call(load_less, :unzip)} x unzip, #{ratio.call(load_less, :seven_x)} x 7z x"
RUBY
