# Lists one category of the material picker the way a user does, from Ruby: the picker opened
# (dll_call_select_material) over an index whose one category holds ROWS rows, the category
# selected in the tree and "List" clicked. KIND "distinct" gives every row a material file of its
# own, "one" names one file from every row. Prints one line: rows, kind, the seconds of the
# listing (and of its three steps) and of the whole run, the thumbnail files written, and the
# peak resident memory.
#   ruby -I<build>/ruby -Itests/ruby bench/material_picker_list.rb ROWS KIND [VIEW]
# VIEW is "List" (default) or "Thumbnails". Everything goes to a temporary folder removed after.
require 'fileutils'
require 'tmpdir'

rows = Integer(ARGV[0] || 2000)
kind = ARGV[1] || 'distinct'
view = ARGV[2] || 'List'
abort 'KIND is distinct or one' unless %w[distinct one].include?(kind)

root = Dir.mktmpdir('zev_bench_picker_')
at_exit { FileUtils.rm_rf(root) }
ENV['ZEV_ROOT'] = root
ENV['ZEV_DRIVE_C'] = File.join(root, 'drive_c')
%w[ZEV_APPDATA ZEV_LOCAL_APPDATA ZEV_COMMON_APPDATA ZEV_DOCUMENTS ZEV_DESKTOP ZEV_PROFILE ZEV_PROGRAM_FILES
   ZEV_PROGRAM_FILES_X86 ZEV_WINDOWS_DIR TEMP ZEV_DEBUG_OUTPUT].each { |v| ENV.delete(v) }
FileUtils.mkdir_p(ENV['ZEV_DRIVE_C'])

require 'support/sketchup'
require 'ZEV_VosTools_22_2015'

started = Process.clock_gettime(Process::CLOCK_MONOTONIC)
z = ZEV_VosTools.new
z.dll_call_init('', '', 'VosTools', 0, '16')
Sketchup.active_model = Sketchup::Model.new
z.dll_call_set_global_String('sff_skp_materials_folder', 'C:/library')

# The material files: a stored zip with a 24 x 24 thumbnail and its document, as the library has.
folder = File.join(ENV['ZEV_DRIVE_C'], 'library', 'Bulk')
FileUtils.mkdir_p(folder)
files = kind == 'one' ? 1 : rows
files.times do |i|
  rgb = [i % 256, (i / 256) % 256, 90]
  doc = %(<mat:material type="0" name="m#{i}" colorRed="#{rgb[0]}" colorGreen="#{rgb[1]}" colorBlue="#{rgb[2]}"/>)
  File.binwrite(File.join(folder, format('m%06d.skm', i)),
                ZevHostScripts.zip([['doc_thumbnail.png', ZevHostScripts.png(24, 24, rgb)], ['document.xml', doc]]))
end

# The index: one category, its rows with names in no order.
index = File.join(ZEV_Bridge.os_path(z.dll_call_get_user_app_data_folder), 'VosR_materials.csv')
FileUtils.mkdir_p(File.dirname(index))
File.open(index, 'wb') do |f|
  f << "Lev_1,Lev_2,Lev_3,Name,Display_Name,Folder,Name,\r\nBulk,\r\n"
  rows.times do |i|
    shown = (i * 7919) % rows
    file = kind == 'one' ? 'm000000.skm' : format('m%06d.skm', i)
    f << %("   ","   ","   ",M-#{i},Material #{shown},Bulk,#{file},\r\n)
  end
end

caption = 'VosTools - Select Material to Place or Edit'
now = -> { Process.clock_gettime(Process::CLOCK_MONOTONIC) }
listed = now.call
abort 'the picker did not open' unless z.dll_call_select_material == true
opened = now.call
ZEV_Headless.queue(:select, '31009', 'Bulk')
ZEV_Headless.drive(caption)
selected = now.call
ZEV_Headless.queue(:click, view)
ZEV_Headless.drive(caption)
done = now.call

line = ZEV_Headless.dump(caption).to_s.lines.find { |l| l.start_with?('31013 ') }.to_s
abort "not every row was listed: #{line.strip}" unless line.include?("= #{rows} items")
images = Dir.glob(File.join(root, '**', 'CV_MATERIAL_IMAGES')).first
thumbs = images ? Dir.children(images).count { |n| n.start_with?('CV_THUMB_') } : 0
peak_kb = File.read('/proc/self/status')[/VmHWM:\s+(\d+)/, 1].to_i
printf("%7d rows %-8s %-10s list %8.2f s (open %.2f, select %.2f, %s %.2f)  whole %8.2f s  " \
       "thumbnail files %7d  peak %7.0f MB\n",
       rows, kind, view, done - listed, opened - listed, selected - opened, view, done - selected, done - started,
       thumbs, peak_kb / 1024.0)
