# The component library from Ruby: opened over a folder of component files and the model's
# definitions, a part chosen and placed through the extension's scripts, the part search and
# the web search, the placement panel's hand-over with the scripts, and component files that
# carry no picture.
require 'support/zev_test_helper'
require 'support/png_picture'

class TestComponentLibrary < Minitest::Test
  include ZevTestHelpers

  CAPTION = 'VosTools - Select SketchUp Component to Place'.freeze
  LIBRARY = File.join(ZEV_TEST_ROOT, 'drive_c', 'components')

  def setup
    @z = start_product_module
    Sketchup.active_model = Sketchup::Model.new
    ZEV_Headless.clear
    FileUtils.rm_rf(LIBRARY)
    FileUtils.rm_f(index_path)
    @z.dll_call_set_global_String('sff_skp_component_path', 'C:/components')
    %w[sff_skp_spartno sff_skp_desc sff_skp_fullpath scomm_search_pattern].each { |n| @z.dll_call_set_global_String(n, '') }
    @z.dll_call_set_global_bool('bvos_use_opengl', false)
    ZevHostScripts.calls.clear
  end

  def teardown
    ZEV_Headless.queue(:close) if ZEV_Headless.windows.include?(CAPTION)
    ZEV_Headless.drive(CAPTION) if ZEV_Headless.windows.include?(CAPTION)
    ZEV_Headless.clear
    Sketchup.active_model = nil
  end

  def index_path = File.join(ZEV_Bridge.os_path(@z.dll_call_get_user_app_data_folder), 'VosR_components.csv')

  # A component file: some bytes of a model, with its preview picture inside.
  def model_file(relative, rgb)
    path = File.join(LIBRARY, relative)
    FileUtils.mkdir_p(File.dirname(path))
    File.binwrite(path, "model header\0\1\2".b + ZevHostScripts.png(32, 32, rgb) + "\0model body".b)
    path
  end

  def library
    model_file('Chairs/Chair_Oak.skp', [150, 100, 50])
    model_file('Chairs/Chair_Pine.skp', [220, 200, 150])
    FileUtils.mkdir_p(File.join(LIBRARY, 'Tables'))
    File.binwrite(File.join(LIBRARY, 'Tables', 'Table_Round.skp'), "not a model at all\n")
  end

  def line_of(control) = ZEV_Headless.dump(CAPTION).to_s.lines.find { |l| l.start_with?("#{control} ") }.to_s

  def part_number_of(file) = File.binread(index_path).lines.find { |l| l.include?(file) }.split(',')[3]

  def open_at(category, row)
    @z.dll_call_select_component
    ZEV_Headless.queue(:select, '31009', category)
    ZEV_Headless.queue(:select, '31013', row) if row
    ZEV_Headless.drive(CAPTION)
  end

  def last_call(name) = ZevHostScripts.calls.reverse.find { |c| c[0] == name }

  def test_the_library_opens_once_over_the_index_and_the_models_definitions
    library
    defs = Sketchup.active_model.definitions
    defs.add('Door', Sketchup::ComponentDefinition.new('Door'))
    defs.add('Hinge', Sketchup::ComponentDefinition.new('Hinge', hidden: true))
    assert_equal true, @z.dll_call_select_component
    assert_equal [CAPTION], ZEV_Headless.windows.select { |c| c == CAPTION }
    assert File.file?(index_path), 'the index is written when missing'
    # Components, Chairs, Chair, Tables, Table (the files' prefixes make categories) and Model.
    assert_match(/= 6 items/, line_of(31009))

    ZEV_Headless.queue(:select, '31009', 'Chair')
    ZEV_Headless.drive(CAPTION)
    assert_match(/= 2 items/, line_of(31013))
    ZEV_Headless.queue(:select, '31009', 'Model')
    ZEV_Headless.drive(CAPTION)
    assert_match(/= 1 items/, line_of(31013), 'a hidden definition is not listed')
    assert_equal [:rb_lib_select_save_thumbnail, 'Door'], last_call(:rb_lib_select_save_thumbnail),
                 "the definition's thumbnail comes from the scripts"

    # A second call keeps the one library.
    assert_equal true, @z.dll_call_select_component
    assert_equal 1, ZEV_Headless.windows.count(CAPTION)
  end

  def test_placing_a_part_hands_it_to_the_place_script
    library
    Sketchup.active_model.definitions.add('Door', Sketchup::ComponentDefinition.new('Door'))
    open_at('Chair', 'Chair_Pine')
    number = part_number_of('Chair_Pine.skp')
    assert_equal File.join(LIBRARY, 'Chairs', 'Chair_Pine.skp'), c_path(@z.dll_call_get_global_String('sff_skp_fullpath'))
    assert_equal 'Chair_Pine', @z.dll_call_get_global_String('sff_skp_scomponent')
    ZEV_Headless.queue(:click, '31020')
    ZEV_Headless.drive(CAPTION)
    placed = last_call(:rb_lib_select_place)
    refute_nil placed, ZevHostScripts.calls.inspect
    assert_equal number, placed[1]['sff_skp_spartno']
    assert_equal 'Chair_Pine', placed[1]['sff_skp_scomponent']
    assert_equal false, placed[1]['bis_in_skp_model']

    # A definition of the model is placed by its name.
    ZEV_Headless.queue(:select, '31009', 'Model')
    ZEV_Headless.queue(:select, '31013', 'Door')
    ZEV_Headless.queue(:click, '31020')
    ZEV_Headless.drive(CAPTION)
    placed = last_call(:rb_lib_select_place)
    assert_equal({ 'sff_skp_spartno' => 'Door', 'sff_skp_desc' => 'Door', 'sff_skp_fullpath' => 'Door',
                   'sff_skp_scomponent' => 'Door', 'bis_in_skp_model' => true }, placed[1])

    # Reopened, the library finds the part placed last again.
    ZEV_Headless.queue(:close)
    ZEV_Headless.drive(CAPTION)
    refute_includes ZEV_Headless.windows, CAPTION
    @z.dll_call_set_global_String('sff_skp_spartno', number)
    @z.dll_call_set_global_String('sff_skp_fullpath', 'C:\\components\\Chairs\\Chair_Pine.skp')
    @z.dll_call_select_component
    assert_match(/selected "Chair"/, line_of(31009))
    assert_match(/= 2 items, selected 1/, line_of(31013)) # Chair_Oak, Chair_Pine
  end

  def test_the_part_search_finds_parts_by_plain_text_and_places_the_chosen_one
    library
    @z.dll_call_select_component
    number = part_number_of('Chair_Oak.skp')
    # The search opens on the descriptions with the library's search text.
    ZEV_Headless.queue(:set_text, '31028', 'oAK')
    ZEV_Headless.queue(:click, '31014')
    ZEV_Headless.queue(:select, '31030', "#{number} - Chair Oak")
    ZEV_Headless.queue(:click, 'OK')
    ZEV_Headless.queue(:click, '31020')
    ZEV_Headless.drive(CAPTION)
    placed = last_call(:rb_lib_select_place)
    refute_nil placed, ZEV_Headless.events.last(10).inspect
    assert_equal 'Chair_Oak', placed[1]['sff_skp_scomponent']
    assert_equal number, placed[1]['sff_skp_spartno']
    assert_equal 'oAK', @z.dll_call_get_global_String('scomm_search_pattern')

    # By part number: the other part.
    pine = part_number_of('Chair_Pine.skp')
    ZEV_Headless.queue(:click, '31014')
    ZEV_Headless.queue(:click, 'Part numbers')
    ZEV_Headless.queue(:set_text, '31031', pine)
    ZEV_Headless.queue(:click, 'Search')
    ZEV_Headless.queue(:select, '31030', "#{pine} - Chair Pine")
    ZEV_Headless.queue(:click, 'OK')
    ZEV_Headless.queue(:click, '31020')
    ZEV_Headless.drive(CAPTION)
    assert_equal 'Chair_Pine', last_call(:rb_lib_select_place)[1]['sff_skp_scomponent']
    assert_equal 0, @z.dll_call_get_global_int('i_comm_part_search_typ')

    # Texts with regular-expression characters, and a very long one, are searched as they stand.
    ['(', '.*', '[a-z]+', 'x' * 10_000].each do |text|
      ZevHostScripts.calls.clear
      ZEV_Headless.queue(:set_text, '31028', text)
      ZEV_Headless.queue(:click, '31014')
      ZEV_Headless.queue(:answer, 'OK')
      ZEV_Headless.queue(:click, 'Cancel')
      ZEV_Headless.drive(CAPTION)
      assert(ZEV_Headless.events.any? { |e| e.include?("No matches found for: *#{text[0, 20]}") }, text[0, 20])
      assert_nil last_call(:rb_lib_select_place)
    end
  end

  def test_both_windows_carry_the_library_icon_and_the_search_buttons_their_tips
    library
    @z.dll_call_select_component
    assert_includes ZEV_Headless.dump(CAPTION).lines, "icon big 32x32, small 32x32\n"
    { '31015' => 'Find part', '31014' => 'Search for part...', '31007' => 'Expand selection',
      '31010' => 'Collapse selection tree', '31037' => nil, '31046' => nil }.each do |button, tip|
      ZEV_Headless.clear
      ZEV_Headless.queue(:hover, button)
      ZEV_Headless.queue(:advance, 5)
      ZEV_Headless.drive(CAPTION)
      tips = ZEV_Headless.events.grep(/\Atip: /)
      assert_equal(tip ? ["tip: #{tip}"] : [], tips, button)
    end
    # The part search window shows the same icon.
    ZEV_Headless.queue(:click, '31014')
    ZEV_Headless.queue(:dump)
    ZEV_Headless.queue(:click, 'Cancel')
    ZEV_Headless.drive(CAPTION)
    dump = ZEV_Headless.events.reverse.find { |e| e.start_with?('dump: dialog "Part Search"') }
    refute_nil dump, ZEV_Headless.events.last(10).inspect
    assert_includes dump.lines, "icon big 32x32, small 32x32\n"
  end

  # Opened in a new process before any other window, the library is still in front of the host's
  # window made for it: the pointer over a button reaches the button.
  def test_a_library_opened_first_in_a_process_is_in_front_of_the_hosts_window
    library
    stand_in = File.expand_path('support/sketchup.rb', __dir__)
    script = "require #{stand_in.dump}; require 'ZEV_VosTools_22_2015'; " \
             "z = ZEV_VosTools.new; z.dll_call_init('', '', 'VosTools', 0, '17'); " \
             "z.dll_call_set_application_folder(#{PRODUCT_APP_FOLDER.dump}, ''); " \
             "Sketchup.active_model = Sketchup::Model.new; " \
             "z.dll_call_set_global_String('sff_skp_component_path', 'C:/components'); " \
             "z.dll_call_set_global_bool('bvos_use_opengl', false); z.dll_call_select_component; " \
             "ZEV_Headless.queue(:hover, '31015'); ZEV_Headless.queue(:advance, 5); " \
             "ZEV_Headless.drive(#{CAPTION.dump}); print ZEV_Headless.events.grep(/tip: /).inspect"
    out = IO.popen([RbConfig.ruby, *$LOAD_PATH.grep(/ruby\z/).flat_map { |d| ['-I', d] }, '-e', script],
                   err: %i[child out], &:read)
    assert $?.success?, out
    assert_equal '["tip: Find part"]', out
  end

  def test_the_web_search_opens_the_encoded_address
    opened = File.join(ZEV_TEST_ROOT, 'opened.txt')
    opener = File.join(ZEV_TEST_ROOT, 'opener.sh')
    File.write(opener, "#!/bin/sh\nprintf '%s' \"$1\" > '#{opened}'\n")
    File.chmod(0o755, opener)
    ENV['ZEV_OPEN_COMMAND'] = opener
    library
    @z.dll_call_select_component
    ZEV_Headless.queue(:set_text, '31028', '   ')
    ZEV_Headless.queue(:click, '31015')
    ZEV_Headless.queue(:answer, 'OK')
    ZEV_Headless.drive(CAPTION)
    assert(ZEV_Headless.events.any? { |e| e.include?('No Search Field entered.') })
    ZEV_Headless.queue(:set_text, '31028', 'oak chair & table #2')
    ZEV_Headless.queue(:click, '31015')
    ZEV_Headless.drive(CAPTION)
    # The launcher is not waited for: under load it may take a while.
    deadline = Time.now + 10
    sleep 0.05 until (File.exist?(opened) && !File.read(opened).empty?) || Time.now > deadline
    assert_match(%r{\Ahttp://[^?]+/3dwarehouse/search\?q=oak%20chair%20%26%20table%20%232&btnG=Search&styp=m\z},
                 File.read(opened))
  ensure
    ENV.delete('ZEV_OPEN_COMMAND')
  end

  def test_thumbnails_show_the_pictures_of_models_and_nothing_for_other_files
    library
    out = debug_lines_during do
      open_at('Table', 'Table_Round')
    end
    assert(out.any? { |l| l.include?('No thumbnail in the component file') && l.include?('Table_Round.skp') }, out.inspect)
    ZEV_Headless.queue(:select, '31009', 'Chair')
    ZEV_Headless.queue(:select, '31013', 'Chair_Oak')
    ZEV_Headless.drive(CAPTION)
    path = File.join(ZEV_TEST_ROOT, 'library.png')
    assert ZEV_Headless.snapshot(CAPTION, path)
    assert_operator File.size(path), :>, 0
  end

  def test_the_placement_hand_over_with_the_scripts
    library
    # With no library open the observers go, and the others do nothing.
    assert_equal true, @z.dll_call_reload_selection
    assert last_call(:clear_place_adjacent_observers)
    assert_equal true, @z.dll_call_display_component
    assert_equal true, @z.dll_call_redisplay_selection
    assert_equal true, @z.dll_call_set_in_adjacent_place_command(true)
    assert_nil last_call(:set_place_adjacent_observers)

    # With the library open, the end of a placement sets the observers again.
    @z.dll_call_select_component
    ZevHostScripts.calls.clear
    assert_equal true, @z.dll_call_display_component
    assert_equal 1, ZevHostScripts.calls.count { |c| c[0] == :set_place_adjacent_observers }
    assert_raises(TypeError, ArgumentError) { @z.dll_call_set_in_adjacent_place_command }
  end

  # The snapshot's rows of [r, g, b].
  def snapshot_pixels(path)
    assert ZEV_Headless.snapshot(CAPTION, path)
    PngPicture.new(path).rgb_rows
  end

  def control_rect(id) = line_of(id)[/\((\d+),(\d+),(\d+),(\d+)\)/, 0].scan(/\d+/).map(&:to_i)

  def test_the_preview_shows_the_component_and_places_it_beside_the_selection
    library
    @z.dll_call_set_global_bool('bvos_use_opengl', true)
    open_at('Chair', 'Chair_Oak')
    streamed = ZevHostScripts.calls.map(&:first) & %i[export_selection_set_to_opengl rb_get_component_geometry]
    assert_equal %i[export_selection_set_to_opengl rb_get_component_geometry], streamed

    # The snapshot of the library shows the rendered cube in the preview frame: shaded greys.
    left, top, right, bottom = control_rect(31008)
    rows = snapshot_pixels(File.join(ZEV_TEST_ROOT, 'preview.png'))
    inside = rows[(top + 4)...(bottom - 4)].flat_map { |r| r[(left + 4)...(right - 4)] }
    greys = inside.select { |r, g, b| r == g && g == b && r < 250 && r > 20 }.uniq
    assert_operator greys.size, :>=, 2, "shaded faces in the preview: #{inside.uniq.first(10).inspect}"

    # The placement panel opens; Place Adjacent hands over to the script, which ends it.
    # (Only this test opens the panel: the shared preview state keeps it open for later libraries.)
    ZevHostScripts.calls.clear
    ZEV_Headless.queue(:click, '31025')
    ZEV_Headless.drive(CAPTION)
    assert_equal %i[check_selection_set rb_lib_select_stop set_place_adjacent_observers],
                 ZevHostScripts.calls.map(&:first) & %i[check_selection_set rb_lib_select_stop set_place_adjacent_observers]
    refute_match(/hidden/, line_of(31021), 'Place Adjacent shows with the panel')
    assert_equal 'place-l-yn', @z.dll_call_get_global_String('sff_adjacent_cmd')
    ZEV_Headless.queue(:click, '31052') # a quarter turn
    ZEV_Headless.queue(:click, '31070') # bottoms level
    ZEV_Headless.queue(:click, '31021')
    ZEV_Headless.drive(CAPTION)
    names = ZevHostScripts.calls.map(&:first)
    assert_includes names, :rb_place_adjacent3
    assert_operator names.rindex(:set_place_adjacent_observers), :>, names.index(:rb_place_adjacent3)
    assert_equal 90.0, @z.dll_call_get_global_double('rvostools_place_rotation')
    # The script ended the placement: a second one runs.
    ZevHostScripts.calls.clear
    ZEV_Headless.queue(:click, '31021')
    ZEV_Headless.drive(CAPTION)
    assert_includes ZevHostScripts.calls.map(&:first), :rb_place_adjacent3
    # While the scripts say a placement runs, none starts.
    @z.dll_call_set_in_adjacent_place_command(true)
    ZevHostScripts.calls.clear
    ZEV_Headless.queue(:click, '31021')
    ZEV_Headless.drive(CAPTION)
    refute_includes ZevHostScripts.calls.map(&:first), :rb_place_adjacent3
    @z.dll_call_set_in_adjacent_place_command(false)
  end

  def test_the_part_placed_last_is_found_by_its_row_in_the_sorted_list
    # The model lists its definitions in its own order; the list sorts them by name. (The same
    # library as the other tests: the index is read once for the process.)
    library
    defs = Sketchup.active_model.definitions
    %w[Zeta Alpha Mid].each { |n| defs.add(n, Sketchup::ComponentDefinition.new(n)) }
    %w[Alpha Zeta Mid].each do |name|
      ZEV_Headless.queue(:close)
      ZEV_Headless.drive(CAPTION) if ZEV_Headless.windows.include?(CAPTION)
      @z.dll_call_set_global_String('sff_skp_spartno', name)
      @z.dll_call_set_global_String('sff_skp_scomponent', '')
      @z.dll_call_select_component
      assert_match(/selected "Model"/, line_of(31009))
      assert_equal name, @z.dll_call_get_global_String('sff_skp_scomponent'), 'the part of that number is chosen'
    end
  end

  def test_refresh_rebuilds_the_index_when_asked
    library
    @z.dll_call_select_component
    model_file('Sofas/Sofa_Red.skp', [200, 0, 0])
    ZEV_Headless.queue(:click, '31037')
    ZEV_Headless.queue(:answer, 'Cancel')
    ZEV_Headless.drive(CAPTION)
    refute_includes File.binread(index_path), 'Sofa_Red.skp'
    ZEV_Headless.queue(:click, '31037')
    ZEV_Headless.queue(:answer, 'OK')
    ZEV_Headless.queue(:select, '31009', 'Sofa')
    ZEV_Headless.queue(:select, '31013', 'Sofa_Red')
    ZEV_Headless.drive(CAPTION)
    assert_includes File.binread(index_path), 'Sofa_Red.skp'
    assert_equal 'Sofa_Red', @z.dll_call_get_global_String('sff_skp_scomponent')
    assert(ZEV_Headless.events.any? { |e| e.include?('Rebuild list of Components?') })

    # The library data lasts for the process: a removed file goes with the next rebuild.
    FileUtils.rm_rf(File.join(LIBRARY, 'Sofas'))
    ZEV_Headless.queue(:click, '31037')
    ZEV_Headless.queue(:answer, 'OK')
    ZEV_Headless.drive(CAPTION)
    refute_includes File.binread(index_path), 'Sofa_Red.skp'
    assert_match(/= 6 items/, line_of(31009))
  end

  def test_the_lists_menu_selects_or_deletes_the_instances_of_the_chosen_definitions
    library
    defs = Sketchup.active_model.definitions
    %w[Door Window].each { |n| defs.add(n, Sketchup::ComponentDefinition.new(n)) }
    open_at('Model', 'Door')
    ZevHostScripts.calls.clear
    ZEV_Headless.queue(:right_click, '31013')
    ZEV_Headless.queue(:menu, 'select all instances')
    ZEV_Headless.drive(CAPTION)
    assert_equal [:select_definition_instances, 'Door'], last_call(:select_definition_instances)
    assert_equal [defs['Door']], Sketchup.active_model.selection

    # Deleting asks first; Cancel keeps them.
    ZEV_Headless.queue(:right_click, '31013')
    ZEV_Headless.queue(:menu, 'delete nstances')
    ZEV_Headless.queue(:answer, 'Cancel')
    ZEV_Headless.drive(CAPTION)
    assert_nil last_call(:delete_definition_instances)
    assert(ZEV_Headless.events.any? { |e| e.include?('Delete all instances of the 1 selected components') })
    ZEV_Headless.queue(:right_click, '31013')
    ZEV_Headless.queue(:menu, 'delete nstances')
    ZEV_Headless.queue(:answer, 'OK')
    ZEV_Headless.drive(CAPTION)
    assert_equal [:delete_definition_instances, 'Door'], last_call(:delete_definition_instances)
    assert_nil defs['Door']

    # A double click places the chosen part.
    ZEV_Headless.queue(:double_click, '31013', 'Window')
    ZEV_Headless.drive(CAPTION)
    assert_equal 'Window', last_call(:rb_lib_select_place)&.dig(1, 'sff_skp_scomponent')
  end
end
