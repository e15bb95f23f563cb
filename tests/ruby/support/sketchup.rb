# A Ruby stand-in for the host's object model: the parts the module reaches by method name.
# Objects hold real state, so tests can set up a model and read back what the module changed.

require 'fileutils'

module Geom
  # A point in inches.
  class Point3d
    attr_accessor :x, :y, :z

    def initialize(x = 0.0, y = 0.0, z = 0.0)
      @x = x.to_f
      @y = y.to_f
      @z = z.to_f
    end

    def to_a = [@x, @y, @z]
    def ==(other) = other.respond_to?(:to_a) && to_a == other.to_a
    def to_s = "Point3d(#{@x}, #{@y}, #{@z})"
  end

  # A direction.
  class Vector3d < Point3d
    def to_s = "Vector3d(#{@x}, #{@y}, #{@z})"
  end
end

module Sketchup
  # A colour; to_i has red in the low byte.
  class Color
    attr_accessor :red, :green, :blue, :alpha

    def initialize(red = 0, green = 0, blue = 0, alpha = 255)
      @red = red
      @green = green
      @blue = blue
      @alpha = alpha
    end

    def to_i = @red | (@green << 8) | (@blue << 16)
    def to_a = [@red, @green, @blue, @alpha]
  end

  # Anything that carries attribute dictionaries.
  class Entity
    def attribute_dictionaries = (@dictionaries ||= {})

    def get_attribute(dictionary, key, default = nil)
      dict = attribute_dictionaries[dictionary.to_s]
      return default unless dict&.key?(key.to_s)

      dict[key.to_s]
    end

    def set_attribute(dictionary, key, value)
      (attribute_dictionaries[dictionary.to_s] ||= {})[key.to_s] = value
    end
  end

  class Face < Entity; end
  class Edge < Entity; end

  class Camera
    attr_accessor :eye, :target, :up, :perspective, :height

    def initialize(eye = Geom::Point3d.new(0, -100, 50), target = Geom::Point3d.new(0, 0, 0),
                   up = Geom::Vector3d.new(0, 0, 1))
      @eye = eye
      @target = target
      @up = up
      @perspective = true
      @height = 48.0 # the view height of a parallel projection, inches
    end

    def perspective? = @perspective

    def direction
      d = [@target.x - @eye.x, @target.y - @eye.y, @target.z - @eye.z]
      len = Math.sqrt(d.sum { |c| c * c })
      len.zero? ? Geom::Vector3d.new(0, 0, 0) : Geom::Vector3d.new(*d.map { |c| c / len })
    end
  end

  class View
    attr_accessor :camera, :field_of_view, :vpwidth, :vpheight

    def initialize
      @camera = Camera.new
      @field_of_view = 35.0
      @vpwidth = 1280
      @vpheight = 720
    end
  end

  # A named collection answering [] by name.
  class Collection
    include Enumerable

    def initialize = @items = {}
    def [](name) = @items[name.to_s]
    def add(name, item) = (@items[name.to_s] = item)
    def remove(name) = @items.delete(name.to_s)
    def each(&block) = @items.each_value(&block)
    def size = @items.size
  end

  # A texture's picture file and its size in inches.
  class Texture
    attr_accessor :filename, :width, :height, :image_width, :image_height, :average_color

    def initialize(filename, width = 12.0, height = 12.0, image_width = 64, image_height = 64)
      @filename = filename
      @width = width
      @height = height
      @image_width = image_width
      @image_height = image_height
      @average_color = Color.new(128, 128, 128)
    end
  end

  # A material: colour, alpha, an optional texture and attribute dictionaries (for example
  # "Lumivex_material"). The display name follows the name unless a test sets one of its own.
  class Material < Entity
    attr_accessor :name, :alpha, :texture, :materialType
    attr_reader :color
    attr_writer :display_name

    def initialize(name, color = Color.new(255, 255, 255), alpha: 1.0, texture: nil, attributes: {})
      @name = name
      self.color = color
      @alpha = alpha
      @texture = texture
      @materialType = texture ? 1 : 0
      attributes.each { |key, value| set_attribute('Lumivex_material', key, value) }
    end

    # A Color, an integer with red in the low byte, or [r, g, b].
    def color=(value)
      @color = case value
               when Color then value
               when Integer then Color.new(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF)
               when Array then Color.new(*value)
               else raise ArgumentError, "not a colour: #{value.inspect}"
               end
    end

    def display_name = @display_name || @name
    def use_alpha? = @alpha < 1.0

    # What the material looks like, for comparing states of the model.
    def state = { name: @name, display_name: display_name, color: @color.to_a, alpha: @alpha,
                  texture: @texture&.filename, attributes: attribute_dictionaries }
  end

  # The model's materials: by name, by position, and the current one.
  class Materials < Collection
    attr_reader :current

    def current=(material)
      @current = material.is_a?(Material) ? material : self[material]
    end

    def length = size
    def at(index) = @items.values[index]
    def names = @items.keys

    def rename(old_name, new_name)
      m = @items.delete(old_name.to_s) or return nil
      m.name = new_name.to_s
      @items[m.name] = m
    end

    # Every material's state, by name.
    def state = @items.transform_values(&:state)

    # A deep copy of the materials and the name of the current one, and back.
    def snapshot = { items: Marshal.load(Marshal.dump(@items)), current: @current&.name }

    def restore(snapshot)
      @items = Marshal.load(Marshal.dump(snapshot[:items]))
      @current = snapshot[:current] && @items[snapshot[:current]]
    end
  end

  # A component definition of the model; hidden ones (used only inside others) are not listed.
  class ComponentDefinition < Entity
    attr_reader :name
    attr_writer :hidden

    def initialize(name, hidden: false)
      @name = name
      @hidden = hidden
    end

    def hidden? = @hidden
  end

  class RenderingOptions
    def initialize = @options = {}
    def [](key) = @options[key.to_s]
    def []=(key, value)
      @options[key.to_s] = value
    end
  end

  # The model. Changes made between start_operation and commit_operation form one entry of the
  # undo record: its name, the names of the materials it added, changed or removed, and the
  # state before it, which undo brings back. Unbalanced calls are noted in operation_faults.
  class Model < Entity
    attr_accessor :path, :active_view, :definitions, :materials, :rendering_options, :selection
    attr_reader :undo_record, :operation_faults

    def initialize(path = '')
      @path = path
      @active_view = View.new
      @definitions = Collection.new
      @materials = Materials.new
      @rendering_options = RenderingOptions.new
      @selection = []
      @undo_record = []
      @operation_faults = []
      @open_operation = nil
    end

    def start_operation(name, _disable_ui = false, _next_transparent = false, _transparent = false)
      if @open_operation
        @operation_faults << "start_operation(#{name.inspect}) inside #{@open_operation[:name].inspect}"
        commit_operation
      end
      @open_operation = { name: name.to_s, before: @materials.snapshot, state: @materials.state }
      true
    end

    def operation_open? = !@open_operation.nil?

    def commit_operation
      unless @open_operation
        @operation_faults << 'commit_operation without start_operation'
        return false
      end
      op = @open_operation
      @open_operation = nil
      after = @materials.state
      changed = (op[:state].keys | after.keys).select { |n| op[:state][n] != after[n] }
      @undo_record << { name: op[:name], changed: changed, before: op[:before] }
      true
    end

    def abort_operation
      return false unless @open_operation

      @materials.restore(@open_operation[:before])
      @open_operation = nil
      true
    end

    # The host's Edit > Undo: the last operation's changes are taken back.
    def undo
      op = @undo_record.pop or return false
      @materials.restore(op[:before])
      true
    end
  end

  class << self
    attr_writer :active_model, :version

    def active_model = @active_model
    def version = @version || '17.0.3110'
  end
end

# The host-side script functions the module runs by Ruby text. Calls are recorded so tests
# can see what the module asked for.
module ZevHostScripts
  class << self
    def calls = (@calls ||= [])
  end

  def self.rb_eval(text)
    calls << [:rb_eval, text]
    TOPLEVEL_BINDING.eval(text)
  end

  # The view as a JPEG picture (a small fixture), at the path given in the Windows form with "/".
  def self.save_model_image(path)
    calls << [:save_model_image, path]
    target = os_path(path)
    FileUtils.mkdir_p(File.dirname(target))
    FileUtils.cp(File.expand_path('../../data/image/view.jpg', __dir__), target)
    true
  end

  # A Windows path as the module's platform layer maps it: a drive letter to the folder
  # ZEV_DRIVE_<letter>, else <ZEV_ROOT>/drive_<letter>, else ~/.local/share/zev/drive_<letter>.
  def self.os_path(path)
    match = path.match(%r{\A([a-zA-Z]):[/\\]?(.*)\z}m)
    return path.tr('\\', '/') unless match

    letter = match[1].downcase
    root = ENV["ZEV_DRIVE_#{letter.upcase}"] ||
           File.join(ENV['ZEV_ROOT'] || File.join(Dir.home, '.local', 'share', 'zev'), "drive_#{letter}")
    File.join(root, match[2].tr('\\', '/'))
  end

  # The module object whose settings rb_set_view2 reads.
  class << self
    attr_accessor :tools
  end

  # Applies the camera settings the module left (rlx_camera_*, blx_camera_is_persp) to the
  # active view's camera.
  def self.rb_set_view2
    calls << [:rb_set_view2]
    z = tools
    get = ->(name) { z.dll_call_get_global_double(name) }
    camera = Sketchup.active_model.active_view.camera
    camera.eye = Geom::Point3d.new(get['rlx_camera_eye_x'], get['rlx_camera_eye_y'], get['rlx_camera_eye_z'])
    camera.target = Geom::Point3d.new(get['rlx_camera_target_x'], get['rlx_camera_target_y'], get['rlx_camera_target_z'])
    camera.up = Geom::Vector3d.new(get['rlx_camera_up_x'], get['rlx_camera_up_y'], get['rlx_camera_up_z'])
    camera.perspective = z.dll_call_get_global_bool('blx_camera_is_persp')
    camera.height = get['rlx_camera_height']
    Sketchup.active_model.active_view.field_of_view = get['rlx_camera_fov']
    nil
  end

  def self.method_missing(name, *args)
    return super unless name.to_s.start_with?('rb_')

    calls << [name, *args]
    nil
  end

  def self.respond_to_missing?(name, include_private = false) = name.to_s.start_with?('rb_') || super
end

def rb_eval(text)
  ZevHostScripts.rb_eval(text)
end

def save_model_image(path)
  ZevHostScripts.save_model_image(path)
end

def rb_set_view2
  ZevHostScripts.rb_set_view2
end

require_relative 'script_functions'
