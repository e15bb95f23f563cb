# The functions of the extension's own Ruby scripts that the module runs by name, in the host
# stand-in: each does the least that its callers rely on, on the stand-in model and in files,
# and every call is journalled in ZevHostScripts.calls (with the settings it read, where it reads
# settings). They are reachable as top-level methods and as methods of ZevHostScripts, whichever
# command prefix the module was started with. The view functions (save_model_image,
# rb_set_view2) and the path mapping (os_path) are the stand-in's own, in sketchup.rb.
require 'fileutils'
require 'tmpdir'
require 'zlib'
require_relative 'png_picture'

module ZevHostScripts
  # The material settings the material functions read.
  MATERIAL_SETTINGS = %w[sff_material_name sff_material_path iff_material_type iff_material_red iff_material_grn
                         iff_material_blu rff_material_x rff_material_y rff_material_alpha rff_material_refl
                         bff_material_sandpaper bff_is_model_material sff_material_selected_fullpath
                         sff_material_display_name sff_material_selected_material].freeze
  PLACE_SETTINGS = %w[sff_skp_spartno sff_skp_desc sff_skp_fullpath sff_skp_scomponent bis_in_skp_model].freeze

  SCRIPT_FUNCTIONS = %i[
    set_material_globals set_material_globals_no_stop place_selected_material select_material
    rb_load_material_styles add_selected_material_to_model add_new__material_to_model
    rb_save_image_for_model_material save_colorized_texture_thumbnail save_model_matl_to_folder
    save_model_matl_thumbnail_to_folder import_skm apply_kwomaterial_to_sketchup_material
    apply_different_model_material_to_sketchup_material rename_material
    rb_lib_select_place rb_lib_select_spray rb_place_adjacent3 rb_lib_select_stop check_selection_set
    set_place_adjacent_observers clear_place_adjacent_observers export_selection_set_to_opengl
    rb_get_component_geometry rb_lib_select_save_thumbnail select_definition_instances
    delete_definition_instances
  ].freeze

  class << self
    # The module's object through which settings are read and written (settings are the process's).
    def vostools = (@vostools ||= ZEV_VosTools.new)

    # The setting of that name, read by its type letter.
    def setting(name)
      case name[0]
      when 's' then vostools.dll_call_get_global_String(name)
      when 'i' then vostools.dll_call_get_global_int(name)
      when 'r' then vostools.dll_call_get_global_double(name)
      when 'b' then vostools.dll_call_get_global_bool(name)
      end
    end

    def settings(names) = names.to_h { |n| [n, setting(n)] }

    def model = Sketchup.active_model

    # A name as the module escapes it for a file name: bytes other than letters, digits, "-" and
    # "_" as "%" and two hexadecimal digits.
    def escape_name(name) = name.b.gsub(/[^A-Za-z0-9_-]/n) { |c| format('%%%02x', c.ord) }

    # A PNG of one colour.
    def png(width, height, rgb) = PngPicture.rgb_bytes(width, height, rgb)

    # A zip archive of stored members.
    def zip(members)
      out = +''.b
      central = +''.b
      members.each do |name, data|
        data = data.b
        crc = Zlib.crc32(data)
        header = [20, 0, 0, 0, 0x21, crc, data.bytesize, data.bytesize, name.bytesize, 0].pack('vvvvvVVVvv')
        central << [0x02014b50, 20].pack('Vv') << header << [0, 0, 0, 0, out.bytesize].pack('vvvVV') << name.b
        out << [0x04034b50].pack('V') << header << name.b << data
      end
      out + central + [0x06054b50, 0, 0, members.size, members.size, central.bytesize, out.bytesize, 0].pack('VvvvvVVv')
    end

    # The members of a zip archive (stored or deflated) by name.
    def unzip(bytes)
      members = {}
      pos = 0
      while bytes.byteslice(pos, 4) == "PK\x03\x04".b
        _, _, flags, method, _, _, _, size, _, name_len, extra_len = bytes.byteslice(pos, 30).unpack('VvvvvvVVVvv')
        raise 'sizes after the data are not read here' if flags & 8 != 0

        name = bytes.byteslice(pos + 30, name_len)
        data = bytes.byteslice(pos + 30 + name_len + extra_len, size)
        members[name] = method.zero? ? data : Zlib::Inflate.new(-Zlib::MAX_WBITS).inflate(data)
        pos += 30 + name_len + extra_len + size
      end
      members
    end

    # The colour and transparency of a material file's "document.xml".
    def skm_values(path)
      doc = unzip(File.binread(os_path(path)))['document.xml'].to_s
      value = ->(key) { doc[/#{key}="([^"]*)"/, 1] }
      { color: Sketchup::Color.new(value.call('colorRed').to_i, value.call('colorGreen').to_i, value.call('colorBlue').to_i),
        alpha: 1.0 - (value.call('useTrans').to_i.zero? ? 0.0 : value.call('trans').to_f) }
    end

    def material_from_file(name, path)
      v = skm_values(path)
      m = Sketchup::Material.new(name, v[:color])
      m.alpha = v[:alpha]
      model.materials.add(name, m)
    end

    def set(name, value)
      case name[0]
      when 's' then vostools.dll_call_set_global_String(name, value.to_s)
      when 'r' then vostools.dll_call_set_global_double(name, value.to_f)
      when 'i' then vostools.dll_call_set_global_int(name, value.to_i)
      end
    end

    # ---- material values and placing ----

    def set_material_globals = calls << [:set_material_globals, settings(MATERIAL_SETTINGS)]
    def set_material_globals_no_stop = calls << [:set_material_globals_no_stop, settings(MATERIAL_SETTINGS)]
    def place_selected_material = calls << [:place_selected_material, settings(MATERIAL_SETTINGS)]
    def select_material = calls << [:select_material]
    def rb_load_material_styles = calls << [:rb_load_material_styles]

    # The material of the settings becomes the model's current material.
    def add_selected_material_to_model(kind = :add_selected_material_to_model)
      s = settings(MATERIAL_SETTINGS)
      calls << [kind, s]
      m = Sketchup::Material.new(s['sff_material_name'],
                                 Sketchup::Color.new(s['iff_material_red'], s['iff_material_grn'], s['iff_material_blu']))
      m.alpha = s['rff_material_alpha']
      path = s['sff_material_path']
      m.texture = Sketchup::Texture.new(path, s['rff_material_x'], s['rff_material_y']) if path != 'color' && !path.empty?
      model.materials.add(m.name, m)
      model.materials.current = m
    end

    def add_new__material_to_model = add_selected_material_to_model(:add_new__material_to_model)

    # ---- pictures of model materials ----

    def rb_save_image_for_model_material
      name = setting('sff_model_matl_name')
      calls << [:rb_save_image_for_model_material, name]
      texture = model.materials[name]&.texture
      set('rff_skp_material_xscale', texture ? texture.width : 0)
      set('rff_skp_material_yscale', texture ? texture.height : 0)
      set('sff_skp_material_image', texture ? texture.filename : '')
    end

    def save_colorized_texture_thumbnail(name, folder)
      calls << [:save_colorized_texture_thumbnail, name, folder]
      texture = model.materials[name]&.texture
      return '' unless texture && File.exist?(os_path(texture.filename))

      picture = "#{escape_name(name)}.png"
      FileUtils.cp(os_path(texture.filename), File.join(os_path(folder), picture))
      picture
    end

    # ---- material files ----

    def save_model_matl_to_folder(name, folder)
      calls << [:save_model_matl_to_folder, name, folder]
      m = model.materials[name] or return
      c = m.color
      doc = %(<mat:material type="0" name="#{name}" colorRed="#{c.red}" colorGreen="#{c.green}" ) +
            %(colorBlue="#{c.blue}" useTrans="#{m.alpha < 1 ? 1 : 0}" trans="#{1 - m.alpha}"/>)
      File.binwrite(File.join(os_path(folder), "#{escape_name(name)}.skm"),
                    zip([['document.xml', doc], ['doc_thumbnail.png', png(8, 8, [c.red, c.green, c.blue])]]))
    end

    def save_model_matl_thumbnail_to_folder(name, folder)
      calls << [:save_model_matl_thumbnail_to_folder, name, folder]
      m = model.materials[name] or return
      File.binwrite(File.join(os_path(folder), "#{escape_name(name)}.png"), png(8, 8, [m.color.red, m.color.green, m.color.blue]))
    end

    def import_skm(path, name)
      calls << [:import_skm, path, name]
      material_from_file(name, path)
    end

    def apply_kwomaterial_to_sketchup_material(name, path)
      calls << [:apply_kwomaterial_to_sketchup_material, name, path]
      material_from_file(name, path)
    end

    def apply_different_model_material_to_sketchup_material(assigned, name, path)
      calls << [:apply_different_model_material_to_sketchup_material, assigned, name, path]
      source = model.materials[assigned] or return
      target = model.materials[name] or return
      target.color = source.color
      target.alpha = source.alpha
      target.texture = source.texture
    end

    def rename_material(old_name, new_name)
      calls << [:rename_material, old_name, new_name]
      model.materials.rename(old_name, new_name)
    end

    # ---- views ----

    # ---- components ----

    def rb_lib_select_place = calls << [:rb_lib_select_place, settings(PLACE_SETTINGS)]
    def rb_lib_select_spray = calls << [:rb_lib_select_spray, settings(PLACE_SETTINGS)]

    def rb_place_adjacent3
      calls << [:rb_place_adjacent3]
      vostools.dll_call_display_component
    end

    def rb_lib_select_stop = calls << [:rb_lib_select_stop]
    def check_selection_set = calls << [:check_selection_set]
    def set_place_adjacent_observers = calls << [:set_place_adjacent_observers]
    def clear_place_adjacent_observers = calls << [:clear_place_adjacent_observers]

    # A unit cube: twelve triangles and its twelve edges.
    def stream_cube
      z = vostools
      corners = [[0, 0, 0], [1, 0, 0], [1, 1, 0], [0, 1, 0], [0, 0, 1], [1, 0, 1], [1, 1, 1], [0, 1, 1]]
      faces = [[0, 2, 1], [0, 3, 2], [4, 5, 6], [4, 6, 7], [0, 1, 5], [0, 5, 4],
               [1, 2, 6], [1, 6, 5], [2, 3, 7], [2, 7, 6], [3, 0, 4], [3, 4, 7]]
      faces.each do |tri|
        z.dll_call_start_new_face(0)
        tri.each { |i| z.dll_call_add_vertex_full(*corners[i], 0.0, 0.0, 1.0) }
        z.dll_call_add_face(0xC0C0C0)
      end
      [[0, 1], [1, 2], [2, 3], [3, 0], [4, 5], [5, 6], [6, 7], [7, 4], [0, 4], [1, 5], [2, 6], [3, 7]].each do |a, b|
        z.dll_call_add_edge(*corners[a], *corners[b])
      end
    end

    def export_selection_set_to_opengl
      calls << [:export_selection_set_to_opengl]
      stream_cube
    end

    def rb_get_component_geometry
      calls << [:rb_get_component_geometry]
      stream_cube
    end

    def rb_lib_select_save_thumbnail
      component = setting('sff_skp_scomponent')
      calls << [:rb_lib_select_save_thumbnail, component]
      picture = File.join(Dir.tmpdir, "#{escape_name(File.basename(component.to_s, '.*'))}_thumb.png")
      File.binwrite(picture, png(8, 8, [200, 200, 200]))
      set('sff_skp_thumbnail', picture)
    end

    def select_definition_instances
      name = setting('srb_cur_definition')
      calls << [:select_definition_instances, name]
      model.selection.replace(model.definitions[name] ? [model.definitions[name]] : [])
    end

    def delete_definition_instances
      name = setting('srb_cur_definition')
      calls << [:delete_definition_instances, name]
      model.definitions.remove(name)
    end
  end
end

ZevHostScripts::SCRIPT_FUNCTIONS.each do |f|
  Object.send(:define_method, f) { |*args| ZevHostScripts.public_send(f, *args) }
  Object.send(:private, f)
end
