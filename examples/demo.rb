# The demo: the host loads the extension, starts it for one application of the family, and the
# module tells what it knows and writes a trace line to its log file.
require 'tmpdir'
require 'support/sketchup' # the stand-in of the host's object model

Sketchup.active_model = Sketchup::Model.new('C:\\Projects\\Demo House.skp')
require 'ZEV_VosTools_22_2015'

vos = ZEV_VosTools.new
vos.dll_call_init('ZevHostScripts.', '', 'Lumivex Zyn', 2, '17') # millimetres, host version 17

puts 'ZEV_VosTools started'
puts "  application      #{vos.dll_call_get_application_string('application_name')}"
puts "  build code       #{vos.dll_call_get_application_string('application_build')}"
puts "  version level    #{vos.dll_call_get_application_string('version_version')}"
puts "  methods          #{ZEV_VosTools.instance_methods(false).size}"
puts 'Folders'
{
  'documents' => :dll_call_get_my_documents_folder,
  'user folder' => :dll_call_get_user_folder,
  'ZEV user folder' => :dll_call_get_zev_user_folder,
  'application data' => :dll_call_get_user_app_data_folder,
  'ZEV app data' => :dll_call_get_zev_app_data_folder,
  'project folder' => :dll_call_get_project_folder,
  'reports' => :dll_call_get_report_folder,
  'install folder' => :dll_call_get_install_folder,
  'program files' => :dll_call_get_program_files
}.each { |label, method| puts format('  %-17s%s', label, vos.send(method)) }

# Traces go to the log file once its switch is on.
ZEV_Bridge.trace_switches(false, false, false, true, false)
ZEV_Bridge.trace(10, 2, "Demo of #{vos.dll_call_get_application_string('application_name')} for model " \
                        "#{Sketchup.active_model.path}")
log = ZEV_Bridge.log_file
puts 'Log file'
puts "  #{log}"
puts "  (on this system: #{ZEV_Bridge.os_path(log)})"
puts File.read(ZEV_Bridge.os_path(log)).gsub("\r\n", "\n").lines.map { |l| "    | #{l}" }.join

# Settings: declared with a save type and a default; a profile setting outlives the process.
vos.dll_call_preset_global_int('idemo_run_count', 'p', 0, 0)            # kept in the profile
vos.dll_call_preset_global_String('sdemo_last_model', 'p', '(none)', 0)
vos.dll_call_preset_global_COLORREF('cdemo_back', 'd', 0xFFFFFF, 0)     # kept with the model
runs = vos.dll_call_get_global_int('idemo_run_count') + 1
last_model = vos.dll_call_get_global_String('sdemo_last_model')
vos.dll_call_set_global_int('idemo_run_count', runs)
vos.dll_call_set_global_String('sdemo_last_model', Sketchup.active_model.path)
vos.dll_call_set_global_COLORREF('cdemo_back', '#336699')
puts 'Settings'
puts "  this is run      #{runs} of the demo#{runs == 1 ? ' (run it again: the count is kept)' : ''}"
puts "  last model       #{last_model}"
puts "  save types       #{%w[idemo_run_count cdemo_back].map { |n| "#{n}: #{vos.dll_call_get_global_save_type(n)}" }.join(', ')}"
puts "  model settings   #{vos.dll_call_get_globals(true, false)}"
vos.dll_call_reset_globals
puts "  after a reset    cdemo_back = #{format('0x%06x', vos.dll_call_get_global_COLORREF('cdemo_back'))}"
vos.dll_call_putini('Demo', 'last_run', Time.now.strftime('%Y-%m-%d %H:%M:%S'), '')
puts "  application INI  last run #{vos.dll_call_getini('Demo', 'last_run', '?', '')}"

# The dialog road: a dialog file in the application folder, the user's actions queued for the
# headless window system, the dialog run modal, and the settings it brought back.
def ZevHostScripts.rb_demo_preview(dialog, control)
  puts "  (Ruby) rb_demo_preview called by #{dialog} / #{control}"
end
vos.dll_call_set_application_folder(__dir__, '')
png = ENV['ZEV_DEMO_PNG'] || File.expand_path('../build/demo_dialog.png', __dir__)
ZEV_Headless.clear
ZEV_Headless.queue(:set_text, 'title', 'Garden view')
ZEV_Headless.queue(:select, 'size', '1920 x 1080')
ZEV_Headless.queue(:check, 'shadows', 1)
ZEV_Headless.queue(:click, 'best')
ZEV_Headless.queue(:snapshot, png)
ZEV_Headless.queue(:click, 'preview')
ZEV_Headless.queue(:click, 'OK')
result = vos.dll_call_load_dialog('demo_render')
puts 'Dialog demo_render'
puts "  result           #{result} (#{{ 1 => 'OK', 2 => 'Cancel' }[result] || 'open'})"
puts "  title            #{vos.dll_call_get_global_String('sdemo_title')}"
puts "  image size       #{vos.dll_call_get_global_int('idemo_size')}"
puts "  shadows          #{vos.dll_call_get_global_bool('bdemo_shadows')}"
puts "  quality          #{vos.dll_call_get_global_int('idemo_quality')}"
puts "  model callbacks  #{ZevHostScripts.calls.map(&:first).grep(/globals/).join(', ')}"
puts "  seen by the user #{ZEV_Headless.events.grep(/dialog (opened|closed)/).join('; ')}"
puts "  picture          #{png}" if File.exist?(png)

# Pictures: image boxes and buttons showing a loose picture, a member of the application's image
# archive and an HDR file (converted by the batch program's stand-in), one picture changed from
# Ruby while the dialog is open, and the picture queries.
picture_png = ENV['ZEV_DEMO_PICTURES_PNG'] || File.expand_path('../build/demo_pictures.png', __dir__)
$demo_vos = vos
def ZevHostScripts.rb_demo_swap_picture = $demo_vos.dll_call_load_image('demo_pictures', 'swap', 'demo', 'gear.png')
ZEV_Headless.clear
ZEV_Headless.queue(:click, 'swap_button')
ZEV_Headless.queue(:snapshot, picture_png)
ZEV_Headless.queue(:click, 'OK')
vos.dll_call_load_dialog('demo_pictures')
puts 'Dialog demo_pictures'
puts "  picture          #{picture_png}" if File.exist?(picture_png)
Box = Struct.new(:width, :height, :xmin, :ymin, :xmax, :ymax)
house = File.join(__dir__, 'appl', 'demo', 'images', 'house.jpg')
box = Box.new
vos.dll_call_get_image_size(house, box)
puts "  house.jpg        #{vos.dll_call_get_image_data(house, 'width')} x #{vos.dll_call_get_image_data(house, 'height')}, " \
     "height/width #{vos.dll_call_get_image_data(house, 'height_to_width').round(3)}, drawn part #{box.xmin},#{box.ymin} - #{box.xmax},#{box.ymax}"

# Passes of a view: a colour, a shadow and an edge pass of a small synthetic view (a box on a
# lawn under the sky), the shadows painted into the colour pass and the edges laid over it.
require 'zlib'
require 'tmpdir'
passes = File.join(Dir.tmpdir, 'zev_demo_passes')
Dir.mkdir(passes) unless Dir.exist?(passes)
write_png = lambda do |name, width, height, &colour|
  rows = (0...height).map { |y| [0].pack('C') + (0...width).map { |x| colour.call(x, y).pack('C3') }.join }
  chunk = ->(type, data) { [data.bytesize].pack('N') + type.b + data.b + [Zlib.crc32(type + data)].pack('N') }
  path = File.join(passes, name)
  File.binwrite(path, "\x89PNG\r\n\x1a\n".b + chunk.call('IHDR', [width, height, 8, 2, 0, 0, 0].pack('NNC5')) +
                      chunk.call('IDAT', Zlib::Deflate.deflate(rows.join)) + chunk.call('IEND', ''))
  path
end
box = ->(x, y) { x.between?(50, 100) && y.between?(40, 90) }
cast = ->(x, y) { !box.call(x, y) && y.between?(60, 100) && x.between?(101, 101 + (y - 60) * 3 / 2) }
colour = write_png.call('colour.png', 160, 120) do |x, y|
  if box.call(x, y) then x > 85 ? [170, 90, 60] : [215, 130, 90]
  elsif y < 70 then [150, 190, 235]
  else [110, 170, 80]
  end
end
shadow = write_png.call('shadow.png', 160, 120) do |x, y|
  if box.call(x, y) && x > 85 then [70, 70, 70]
  elsif cast.call(x, y) then [40, 40, 40]
  else [255, 255, 255]
  end
end
edge_px = ->(x, y) { box.call(x, y) && ([50, 100, 86].include?(x) || [40, 90].include?(y)) }
edge = write_png.call('edge.png', 160, 120) { |x, y| edge_px.call(x, y) ? [20, 20, 20] : [255, 255, 255] }
ShadowPass = Struct.new(:base_image_name, :shadow_mask_image_name, :edge_image_name, :shadow_image_name,
                        :pattern_image_name1, :pattern_image_name2, :shadow_color, :shadow_color_inverted,
                        :soft_shadow_area_mask, :use_pattern_image, :pattern_repeat_mode, :pattern_scale,
                        :use_criss_cross_shadows, :shadow_opacity, :shadow_invert_mode)
options = ShadowPass.new(colour, '', edge, shadow, '', '', Sketchup::Color.new(30, 40, 90), 0, 0, false, 0, 1.0,
                         false, 70, 0)
shaded = File.join(passes, 'colour_and_shadows.png')
final = File.join(passes, 'view.png')
puts 'Passes of a view'
puts "  passes           #{[colour, shadow, edge].map { |p| File.basename(p) }.join(', ')} (160 x 120) in #{passes}"
puts "  shadows merged   #{vos.dll_call_merge_shadows("#{passes}/", options, shaded)} -> #{shaded}"
puts "  edges merged     #{vos.dll_call_merge_edges(shaded, edge, final, 0.8, 0)} -> #{final}"
puts "  written          #{final}: #{vos.dll_call_get_image_data(final, 'width')} x " \
     "#{vos.dll_call_get_image_data(final, 'height')}, #{File.size(final)} bytes"

# Controls: a dialog of every control kind driven as a user would (a length typed in feet and
# inches into a millimetre model, a price that is no number, a slider dragged, a tree item, a
# thumbnail and a list row picked), with the lists filled by Ruby commands as the pickers do;
# then a modeless window whose progress bar Ruby moves.
require 'tmpdir'
require 'zlib'
def demo_png(path, width, height, rgb)
  chunk = ->(type, data) { [data.bytesize].pack('N') + type + data + [Zlib.crc32(type + data)].pack('N') }
  rows = ([0] + rgb * width).pack('C*') * height
  File.binwrite(path, "\x89PNG\r\n\x1a\n".b + chunk.call('IHDR', [width, height, 8, 2, 0, 0, 0].pack('NNCCCCC')) +
                      chunk.call('IDAT', Zlib::Deflate.deflate(rows)) + chunk.call('IEND', ''))
end
def ZevHostScripts.rb_demo_fill_styles(dialog, sid)
  [%w[Stone Granite granite.skm], %w[Stone Marble marble.skm], %w[Wood Oak oak.skm], %w[Wood Walnut walnut.skm]]
    .each { |folder, entry, value| ZEV_Bridge.tree_add(dialog, sid, folder, entry, value) }
end
def ZevHostScripts.rb_demo_fill_thumbnails(dialog, sid)
  ZEV_Bridge.thumbnail_add(dialog, sid, 'House', File.join(__dir__, 'appl', 'demo', 'images', 'house.jpg'))
  ZEV_Bridge.thumbnail_add(dialog, sid, 'Sun', File.join(__dir__, 'appl', 'demo', 'images', 'sun.png'))
  { 'Brick' => [170, 60, 40], 'Grass' => [60, 150, 60] }.each do |name, rgb|
    file = File.join(Dir.tmpdir, "zev_demo_#{name}.png")
    demo_png(file, 48, 32, rgb)
    ZEV_Bridge.thumbnail_add(dialog, sid, name, file)
  end
end
def ZevHostScripts.rb_demo_fill_views(dialog, sid)
  [['Front door', '2024-03-01'], ['Garden', '2024-03-02'], ['Roof', '2024-03-05']].each { |row| ZEV_Bridge.list_add(dialog, sid, row) }
end
# The progress bar is set from Ruby while the dialog is up (its title is passed as the message).
def ZevHostScripts.rb_demo_progress(dialog, sid) = $demo_vos.dll_call_set_progress(dialog, sid, 'Controls - Lumivex Zyn', 0, 100, 40)
$demo_picks = []
def ZevHostScripts.rb_demo_picked(dialog, control) = ($demo_picks << control)
controls_png = ENV['ZEV_DEMO_CONTROLS_PNG'] || File.expand_path('../build/demo_controls.png', __dir__)
vos.dll_call_set_global_double('rdemo_price', 149.5)
vos.dll_call_set_global_String('sdemo_day', '2024-03-15')
vos.dll_call_set_global_String('sdemo_page', '<h1>Render notes</h1><p>Soft shadows</p>')
ZEV_Headless.clear
ZEV_Headless.queue(:set_text, 'height', %q(5'6"))
ZEV_Headless.queue(:select, 'width/spin1', 3)
ZEV_Headless.queue(:set_text, 'price', 'free')
ZEV_Headless.queue(:select, 'level', 70)
ZEV_Headless.queue(:set_text, 'hour', '18:30')
ZEV_Headless.queue(:set_text, 'notes', 'Check the roof tiles')
ZEV_Headless.queue(:select, 'styles', 'Wood/Walnut')
ZEV_Headless.queue(:select, 'thumbs', 'Sun')
ZEV_Headless.queue(:select, 'views', 1)
ZEV_Headless.queue(:snapshot, controls_png)
ZEV_Headless.queue(:dump)
ZEV_Headless.queue(:click, 'OK')
result = vos.dll_call_load_dialog('demo_controls')
puts 'Dialog demo_controls'
puts "  result           #{result} (#{{ 1 => 'OK', 2 => 'Cancel' }[result] || 'open'})"
puts "  height           #{vos.dll_call_get_global_double('rdemo_height').round(4)} inches (typed 5'6\" in a millimetre model)"
puts "  width            #{vos.dll_call_get_global_double('rdemo_width').round(4)} inches (three clicks of its first spin button)"
puts "  price            #{vos.dll_call_get_global_double('rdemo_price')} (\"free\" is no number: #{ZEV_Headless.events.grep(/free/).first})"
puts "  level            #{vos.dll_call_get_global_int('idemo_level')}"
puts "  day, hour        #{vos.dll_call_get_global_String('sdemo_day')} #{vos.dll_call_get_global_String('sdemo_hour')}"
puts "  notes            #{vos.dll_call_get_global_String('sdemo_notes')}"
puts "  picked           #{$demo_picks.join(', ')}"
ZEV_Headless.events.grep(/\Adump: /).first.to_s.lines.grep(/= (cl_|dlg_)/).grep_v(/= cl_dialog_item/).each do |line|
  puts "  #{line.split(' = ', 2).last.strip}"
end
puts "  picture          #{controls_png}" if File.exist?(controls_png)
busy_png = ENV['ZEV_DEMO_BUSY_PNG'] || File.expand_path('../build/demo_busy.png', __dir__)
[[10, 'Exporting'], [60, 'Writing Geometry: 1,200 faces']].each do |position, message|
  vos.dll_call_set_progress('demo_busy', 'bar', message, 0, 100, position)
end
ZEV_Headless.snapshot('demo_busy', busy_png)
puts "  progress window  #{ZEV_Headless.dump('demo_busy').lines.grep(/progress/).first.to_s.split(' = ', 2).last.to_s.strip}"
puts "  progress message #{vos.dll_call_get_global_String('scomm_progress_message')}"
puts "  picture          #{busy_png}" if File.exist?(busy_png)
vos.dll_call_unload_dialog('demo_busy')

# Numbers and currency in the user's locale (ZEV_LOCALE=de-DE for German (Germany)).
puts 'Numbers'
[nil, 'de-DE'].each do |locale|
  locale ? ENV['ZEV_LOCALE'] = locale : ENV.delete('ZEV_LOCALE')
  puts format('  %-17s%s   %s   scanned back: %s', locale || 'en-US', vos.dll_call_format_value(2, 1234567.891),
              vos.dll_call_format_currency(-1234.5), vos.dll_call_scan_currency(vos.dll_call_format_currency(-1234.5)))
end
ENV.delete('ZEV_LOCALE')

# Texts: a name made safe for a file or a key, and a stored password kept scrambled.
name = 'Living room (2) 50% off'
puts 'Texts'
puts "  escaped name     #{vos.dll_call_escape_bad_chars(name)} -> #{vos.dll_call_unescape_bad_chars(vos.dll_call_escape_bad_chars(name))}"
scrambled = vos.dll_call_encrypt('C:\\secret\\pass')
puts "  scrambled        #{scrambled.inspect} -> #{vos.dll_call_encrypt(scrambled)}"
puts "  UUID             #{vos.dll_call_get_uuid}"

# Geometry: points along a Bezier curve, and the vectors at a corner of a path.
Curve = Struct.new(:pt1, :pt2, :control1, :control2)
points = []
vos.dll_call_get_bezier_pts(Curve.new(Geom::Point3d.new(0, 0, 0), Geom::Point3d.new(100, 0, 0),
                                      Geom::Point3d.new(0, 50, 0), Geom::Point3d.new(100, 50, 0)), 4, points)
puts 'Geometry'
puts "  Bezier points    #{points.map { |p| format('(%g, %g)', p.x, p.y) }.join(' ')}"
inward = [0, 0, 0].pack('E3')
up = [0, 0, 0].pack('E3')
vos.dll_call_get_up_and_in_vectors([0, 1, 0].pack('E3'), [0, 0, 0].pack('E3'), [1, 0, 0].pack('E3'), inward, up)
puts "  corner vectors   in #{inward.unpack('E3').map { |v| v.round(4) }}  up #{up.unpack('E3')}"

# Model documents, with the product's own dialogs: a saved view whose picture carries the
# camera in its comment, read back and applied to the model; a rich-text sign typed in the
# stand-in editor, rendered and stored in an entity; the plot options set in their dialog.
ZevHostScripts.tools = vos
camera = Sketchup.active_model.active_view.camera
camera.eye = Geom::Point3d.new(240, -600, 66)
camera.target = Geom::Point3d.new(240, -599, 66)
views_png = ENV['ZEV_DEMO_VIEWS_PNG'] || File.expand_path('../build/demo_saved_views.png', __dir__)
ZEV_Headless.clear
ZEV_Headless.queue(:click, 'Save Current View')
ZEV_Headless.queue(:set_text, 'view_name', 'Street')
ZEV_Headless.queue(:click, 'OK')
vos.dll_call_load_dialog('vostools_saved_views')
saved = Dir.glob(File.join(ZevHostScripts.os_path(vos.dll_call_get_global_String('slx_saved_camera_folder')), '**', 'Street.jpg')).first
camera.eye = Geom::Point3d.new(0, 0, 0)
ZEV_Headless.clear
ZEV_Headless.queue(:click, 'Browse...')
ZEV_Headless.queue(:file, saved.to_s)
ZEV_Headless.queue(:click, 'Apply to Model')
ZEV_Headless.queue(:snapshot, views_png)
ZEV_Headless.queue(:click, 'Cancel')
vos.dll_call_load_dialog('vostools_saved_views')
puts 'Saved views'
puts "  saved            #{saved}"
puts "  read back        #{vos.dll_call_get_global_String('slx_camera_persp')}, #{vos.dll_call_get_global_String('slx_camera_eye')}"
puts "  camera applied   eye #{camera.eye.to_a.inspect}, target #{camera.target.to_a.inspect}"
puts "  picture          #{views_png}" if File.exist?(views_png)

sign_text = File.join(Dir.tmpdir, 'zev_demo_sign.rtf')
File.binwrite(sign_text, '{\rtf1\ansi{\colortbl;\red0\green90\blue160;}\qc\b\fs56 Demo House\b0\par\cf1\fs32 Saved views, signs and plots\par}')
ENV['ZEV_RTF_EDITOR_INPUT'] = sign_text
ZEV_Headless.clear
ZEV_Headless.queue(:click, 'Place')
made = vos.dll_call_rtf_to_png('Demo sign', 0xF0FFFF, 1)
ENV.delete('ZEV_RTF_EDITOR_INPUT')
sign = Sketchup::Face.new
vos.dll_call_store_chunks_in_sketchup(sign) if made
puts 'Sign'
puts "  picture          #{vos.dll_call_get_global_String('srtf_image_file')} " \
     "(#{vos.dll_call_get_global_double('rrtf_img_width').to_i} x #{vos.dll_call_get_global_double('rrtf_img_height').to_i} pixels)"
puts format('  size             %.2f x %.2f inches at 1 inch = 4 feet', vos.dll_call_get_global_double('rrtf_sign_width'),
            vos.dll_call_get_global_double('rrtf_sign_height'))
puts "  stored           #{sign.get_attribute('zev_sign', 'irtf_chunks')} chunk(s), " \
     "#{sign.get_attribute('zev_sign', 'irtf_String_length')} characters, compressed #{sign.get_attribute('zev_sign', 'brtf_compressed')}"

ZEV_Headless.clear
vos.dll_call_set_global_String('scdoc_pdf_model_fullpath', 'C:\\Projects\\Demo House.skp')
ZEV_Headless.queue(:select, 'page_size', '11 x 17')
ZEV_Headless.queue(:click, 'Landscape')
ZEV_Headless.queue(:click, 'Plot')
puts 'Plot options'
puts "  dialog result    #{vos.dll_call_plot_to_pdf}, plot mode #{vos.dll_call_get_global_int('icdoc_plot_mode')}"
puts "  page             #{vos.dll_call_get_global_String('scdoc_pdf_pagesize')}, orientation #{vos.dll_call_get_global_int('icdoc_pdf_orientation')}"
puts "  file             #{vos.dll_call_get_global_String('scdoc_pdf_with_unique_extension')}"

# Material styles, with the product's styles dialog: the model's materials saved as a style in a
# category, then changed in the model and loaded back from the style as one undo step.
%w[Walnut Slate].zip([[110, 70, 40], [70, 80, 90]]).each do |name, rgb|
  Sketchup.active_model.materials.add(name, Sketchup::Material.new(name, Sketchup::Color.new(*rgb)))
end
vos.dll_call_set_global_int('ilx_material_load_mode', 0)
ZEV_Headless.clear
ZEV_Headless.queue(:click, 'Save Style...')
ZEV_Headless.queue(:set_text, 'style_category', 'Demo/Interiors')
ZEV_Headless.queue(:set_text, 'style_name', 'Demo House')
ZEV_Headless.queue(:click, 'OK')
vos.dll_call_load_dialog('lumivex_material_styles')
style = Dir.glob(File.join(ZevHostScripts.os_path(vos.dll_call_get_global_String('slx_material_style_folder')), '**',
                           'Demo House.MatlStyle')).first
Sketchup.active_model.materials['Walnut'].color = Sketchup::Color.new(255, 0, 255)
ZEV_Headless.clear
ZEV_Headless.queue(:select, 'tree_select', 'Demo House')
ZEV_Headless.queue(:click, 'Load Style')
vos.dll_call_load_dialog('lumivex_material_styles')
puts 'Material styles'
puts "  saved            #{style} (#{style ? File.size(style) : 0} bytes)"
puts "  loaded back      Walnut #{Sketchup.active_model.materials['Walnut'].color.to_a[0, 3].inspect}, " \
     "imports #{ZevHostScripts.calls.count { |c| c[0] == :import_skm }}"

# Windows: the headless window system. A user is played by the UI driver's queue; with an
# empty queue every dialog ends as cancelled, so nothing waits.
require 'tmpdir'
require 'fileutils'
pictures = File.join(Dir.tmpdir, 'zev_demo_windows')
FileUtils.mkdir_p(pictures)
puts 'Windows'
ZEV_Headless.clear
ZEV_Headless.queue(:snapshot, File.join(pictures, 'error_report.png'))
ZEV_Headless.queue(:click, 'More...')
ZEV_Headless.queue(:click, 'Copy to Clipboard')
ZEV_Headless.queue(:click, 'OK')
begin
  ZEV_Bridge.fail(:cpp)
rescue Exception => e # rubocop:disable Lint/RescueException
  puts "  failing method   #{e.class}: #{e.message}"
end
ZEV_Headless.events.grep(/\Adialog opened/).each { |ev| puts "  #{ev}" }
puts "  clipboard        #{ZEV_Headless.clipboard.lines.first.strip}"
[[10, 'Step 1'], [60, 'Step 2'], [100, 'Done']].each do |percent, step|
  ZEV_Headless.show_progress(percent, 'Demo progress', step)
end
ZEV_Headless.snapshot('Demo progress', File.join(pictures, 'progress.png'))
ZEV_Headless.queue(:key, 'Escape')
ZEV_Headless.queue(:answer, 'Yes')
puts "  Escape, then Yes stops the work: #{ZEV_Headless.show_progress(100, 'Demo progress', 'Done')}"
ZEV_Headless.close_progress
puts "  pictures in      #{pictures}"

# The material picker over a small library of material files that the demo makes: the index is
# rebuilt for it through the picker's refresh button, a category is chosen and its thumbnails
# are shown and photographed.
library = File.join(Dir.tmpdir, 'zev_demo_library')
FileUtils.rm_rf(library)
{ 'Wood/Oak_light.skm' => [190, 140, 90], 'Wood/Walnut.skm' => [90, 60, 40], 'Wood/Cherry.skm' => [160, 80, 60],
  'Wood/Exotic/Teak.skm' => [150, 100, 50], 'Stone/Granite.skm' => [120, 120, 125], 'Stone/Slate.skm' => [70, 80, 90],
  'Metal/Brushed_steel.skm' => [180, 185, 190] }.each do |file, rgb|
  path = File.join(library, file)
  FileUtils.mkdir_p(File.dirname(path))
  name = File.basename(file, '.skm').tr('_', ' ')
  document = %(<mat:material type="0" name="#{name}" colorRed="#{rgb[0]}" colorGreen="#{rgb[1]}" colorBlue="#{rgb[2]}"/>)
  File.binwrite(path, ZevHostScripts.zip([['doc_thumbnail.png', ZevHostScripts.png(64, 64, rgb)], ['document.xml', document]]))
end
vos.dll_call_set_global_String('sff_skp_materials_folder', library)
vos.dll_call_select_material
picker = ZEV_Headless.windows.find { |c| c.end_with?(' - Select Material to Place or Edit') }
ZEV_Headless.queue(:click, '31037') # "Ref": rebuild the index of this library
ZEV_Headless.queue(:answer, 'OK')
ZEV_Headless.queue(:select, '31009', 'Wood')
ZEV_Headless.queue(:click, 'Thumbnails')
ZEV_Headless.drive(picker)
ZEV_Headless.snapshot(picker, File.join(pictures, 'material_picker.png'))
index = File.join(ZEV_Bridge.os_path(vos.dll_call_get_user_app_data_folder), 'VosR_materials.csv')
puts 'Material picker'
puts "  window           #{picker}"
puts "  library index    #{index}"
File.read(index).lines.first(4).each { |l| puts "    | #{l.chomp}" } if File.exist?(index)
puts "  picture          #{File.join(pictures, 'material_picker.png')}"

# Library materials assigned to the model's materials on the picker's "Color/Texture" tab and
# applied in one step of the model's undo record.
model = Sketchup.active_model
model.materials.add('Brick', Sketchup::Material.new('Brick', Sketchup::Color.new(200, 40, 30)))
model.materials.add('Floor', Sketchup::Material.new('Floor', Sketchup::Color.new(230, 230, 220)))
vos.dll_call_select_material # the model's materials are read as the picker opens
[[:select, '45075', 1], [:select, '31009', 'Wood'], [:click, 'List'], [:select, '31013', 'Walnut'],
 [:select, '31014', 'Floor'], [:click, 'Assign'], [:click, 'Apply']].each { |a| ZEV_Headless.queue(*a) }
ZEV_Headless.drive(picker)
puts 'Model materials'
model.materials.each { |m| puts format('  %-16s RGB %s', m.name, m.color.to_a[0, 3].join(', ')) }
model.undo_record.each { |op| puts "  undo step       #{op[:name]}: #{op[:changed].join(', ')}" }

# The component preview: a small mesh (a stepped block of two boxes) streamed through the
# geometry methods as the extension's scripts stream a component, rendered off screen with
# OpenGL and saved as a picture.
ZEV_Bridge.preview_open(256, 256)
vos.dll_call_start_new_mesh
[[[0, 0, 0], [40, 30, 10], 0xB4B4B4], [[0, 0, 10], [20, 30, 25], 0x5A8CC8]].each do |lo, hi, colour|
  c = [0, 1].product([0, 1], [0, 1]).map { |i, j, k| [[lo[0], hi[0]][i], [lo[1], hi[1]][j], [lo[2], hi[2]][k]] }
  { [-1, 0, 0] => [0, 1, 3, 2], [1, 0, 0] => [4, 6, 7, 5], [0, -1, 0] => [0, 4, 5, 1],
    [0, 1, 0] => [2, 3, 7, 6], [0, 0, -1] => [0, 2, 6, 4], [0, 0, 1] => [1, 5, 7, 3] }.each do |normal, q|
    [[q[0], q[1], q[2]], [q[0], q[2], q[3]]].each do |tri|
      vos.dll_call_start_new_face(0)
      tri.each { |i| vos.dll_call_add_vertex_full(*c[i], *normal) }
      vos.dll_call_add_face(colour)
    end
    q.each_with_index { |a, i| vos.dll_call_add_edge(*c[a], *c[q[(i + 1) % 4]]) }
  end
end
preview = File.join(pictures, 'component_preview.png')
ZEV_Bridge.preview_render(preview, -45, -30)
info = ZEV_Bridge.preview_info
ZEV_Bridge.preview_close
puts 'Component preview'
puts "  geometry         #{info[:triangles]} triangles, #{info[:lines]} edges"
puts "  picture          #{preview}"
