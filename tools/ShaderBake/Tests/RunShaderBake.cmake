# The program as a new user meets it: bake the example, dump it for two
# devices (exact lines), and the help, usage and description errors with
# their exit codes. Run with -DTOOL=<korva-shaderbake> -DEXAMPLES=<dir> -DWORK=<dir>.
file(MAKE_DIRECTORY ${WORK})

function(expect_run expected_code expected_out)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT code EQUAL expected_code)
    message(FATAL_ERROR "${ARGN}: exit ${code}, expected ${expected_code}\n${out}${err}")
  endif()
  if(NOT expected_out STREQUAL "" AND NOT "${out}${err}" MATCHES "${expected_out}")
    message(FATAL_ERROR "${ARGN}: output does not match '${expected_out}':\n${out}${err}")
  endif()
  set(last_out "${out}" PARENT_SCOPE)
endfunction()

expect_run(0 "" ${TOOL} bake ${EXAMPLES}/two-pass.txt ${WORK}/two-pass.shader)
expect_run(0 "" ${TOOL} dump ${WORK}/two-pass.shader --device 11)
set(body "Pass \"FIRST\": vertex 2, fragment 2 sub-programs\nPass \"SECOND\": vertex 2, fragment 2 sub-programs\n")
set(head "Shader \"Test/TwoPass\": 1 sub-shader, 2 passes\n")
if(NOT last_out STREQUAL "${head}Blob: platforms 5 9 14; part 1 (platform 9) decompressed, 8 entries\n${body}")
  message(FATAL_ERROR "dump --device 11 printed:\n${last_out}")
endif()
expect_run(0 "" ${TOOL} dump ${WORK}/two-pass.shader --device 17)
if(NOT last_out STREQUAL "Desired shader compiler platform 15 is not available in shader blob\n${head}Blob: platforms 5 9 14; part 0 (platform 5) decompressed, 8 entries\n${body}")
  message(FATAL_ERROR "dump --device 17 printed:\n${last_out}")
endif()

expect_run(0 "glsl-es2 two.es2.glsl" ${TOOL} --help)
expect_run(0 "^korva-shaderbake: engine version [0-9]" ${TOOL} --version)
expect_run(2 "missing command" ${TOOL})
expect_run(2 "unknown command 'bak'" ${TOOL} bak ${EXAMPLES}/two-pass.txt out)
expect_run(2 "--device takes" ${TOOL} dump ${WORK}/two-pass.shader --device many)

file(WRITE ${WORK}/typo.txt "shader \"T/Typo\"\nsubshader\npass\nstat zWrite 0\n")
expect_run(1 "typo.txt:4: expected a statement, found 'stat'" ${TOOL} bake ${WORK}/typo.txt ${WORK}/out.shader)
# A state value outside its field's range names the file, line and range.
file(WRITE ${WORK}/huge.txt "shader \"T/Huge\"\nsubshader\npass\nstate zTest 99999999999999999999\n")
expect_run(1 "huge.txt:4: expected a whole number from 0 to 8 for zTest, found '99999999999999999999'" ${TOOL} bake ${WORK}/huge.txt ${WORK}/out.shader)
file(WRITE ${WORK}/negative.txt "shader \"T/Negative\"\nsubshader\npass\nstate rtBlend1.srcBlend -5\n")
expect_run(1 "negative.txt:4: expected a whole number from 0 to 10 for rtBlend1.srcBlend, found '-5'" ${TOOL} bake ${WORK}/negative.txt ${WORK}/out.shader)
file(WRITE ${WORK}/offset.txt "shader \"T/Offset\"\nsubshader\npass\nstate offsetUnits -5\n")
expect_run(0 "" ${TOOL} bake ${WORK}/offset.txt ${WORK}/out.shader)
file(WRITE ${WORK}/broken.glsl "#ifdef VERTEX\nvoid main() { gl_Position = nowhere; }\n#endif\n#ifdef FRAGMENT\nvoid main() { gl_FragColor = vec4(1.0); }\n#endif\n")
file(WRITE ${WORK}/broken.txt "shader \"T/Broken\"\nsubshader\npass\nglsl-es2 broken.glsl\nvariants - | KW_ONE\n")
expect_run(1 "broken.txt:4: glsl-es2 variant \\{\\} does not compile:.*ERROR.*nowhere" ${TOOL} bake ${WORK}/broken.txt ${WORK}/out.shader)
file(WRITE ${WORK}/missing.txt "shader \"T/Missing\"\nsubshader\npass\nglsl-es3 absent.glsl\n")
expect_run(1 "missing.txt:4: cannot read the source file 'absent.glsl'" ${TOOL} bake ${WORK}/missing.txt ${WORK}/out.shader)
file(WRITE ${WORK}/usepass.txt "shader \"T/Uses\"\nsubshader\nusepass \"Nowhere/Shader/MAIN\"\n")
expect_run(0 "usepass.txt:3: warning: shader 'Nowhere/Shader' is not in this bake" ${TOOL} bake ${WORK}/usepass.txt ${WORK}/out.shader)

# Metal entries carry their own parameters and channel bindings, and the bake
# refuses what the device could not bind, naming the file and line.
set(msl_head "#include <metal_stdlib>\nusing namespace metal;\nstruct V { float4x4 glstate_matrix_mvp; };\nstruct F { float4 _Color; float _Cutoff; };\n")
set(msl_stages "struct In { float4 position [[attribute(0)]]; float4 color [[attribute(2)]]; float2 texcoord0 [[attribute(3)]]; };\nstruct Out { float4 position [[position]]; float2 uv; };\n")
file(WRITE ${WORK}/lit.metal "${msl_head}${msl_stages}vertex Out vertexMain(In input [[stage_in]], constant V& vglobals [[buffer(0)]]) { Out o; return o; }\nfragment float4 fragmentMain(Out input [[stage_in]], constant F& fglobals [[buffer(0)]], texture2d<float> _MainTex [[texture(0)]], sampler sampler_MainTex [[sampler(1)]]) { return fglobals._Color; }\n")
file(WRITE ${WORK}/lit.txt "shader \"T/Lit\"\nsubshader\npass\nname LIT\nmsl lit.metal\n")
expect_run(0 "" ${TOOL} bake ${WORK}/lit.txt ${WORK}/lit.shader)
expect_run(0 "" ${TOOL} dump ${WORK}/lit.shader --device 16)
set(lit "Shader \"T/Lit\": 1 sub-shader, 1 pass\nBlob: platforms 14; part 0 (platform 14) decompressed, 2 entries\nPass \"LIT\": vertex 1, fragment 1 sub-programs\n")
string(APPEND lit "Metal entry 0: vertex \"vertexMain\"\n  constant buffer \"vglobals\" at 0, 64 bytes: glstate_matrix_mvp float4x4 at 0\n  channels: position attribute 0, color attribute 2, texcoord0 attribute 3\n")
string(APPEND lit "Metal entry 1: fragment \"fragmentMain\"\n  constant buffer \"fglobals\" at 0, 32 bytes: _Color float4 at 0, _Cutoff float at 16\n  texture \"_MainTex\" at 0, sampler 1, dimension 2\n")
if(NOT last_out STREQUAL "${lit}")
  message(FATAL_ERROR "dump --device 16 printed:\n${last_out}")
endif()
function(expect_msl_refusal name body message)
  file(WRITE ${WORK}/${name}.metal "${msl_head}${msl_stages}${body}\n")
  file(WRITE ${WORK}/${name}.txt "shader \"T/Refused\"\nsubshader\npass\nmsl ${name}.metal\nvariants - | KW_ONE\n")
  expect_run(1 "${name}.txt:4: msl variant \\{\\}: ${message}" ${TOOL} bake ${WORK}/${name}.txt ${WORK}/out.shader)
endfunction()
set(plain_fragment "fragment float4 fragmentMain() { return float4(1.0); }")
expect_msl_refusal(matrix "struct M { float3x3 m; };\nvertex Out vertexMain(constant M& m [[buffer(0)]]) { Out o; return o; }\n${plain_fragment}"
                   "vertexMain: constant buffer member 'm' is a matrix other than float4x4")
expect_msl_refusal(index "vertex Out vertexMain(device float* data [[buffer(31)]]) { Out o; return o; }\n${plain_fragment}"
                   "vertexMain: buffer 'data' has bind index 31; the device binds 0 to 30")
expect_msl_refusal(gap "vertex Out vertexMain() { Out o; return o; }\nfragment float4 fragmentMain(constant F& f [[buffer(0)]], device float* data [[buffer(2)]]) { return float4(1.0); }"
                   "fragmentMain: buffer 'data' has bind index 2 where 1 comes next")
expect_msl_refusal(missing "vertex Out vertexMain() { Out o; return o; }" "fragmentMain: no entry point 'fragmentMain'")

# The built-in shaders bake without a warning.
expect_run(0 "" ${TOOL} bake ${EXAMPLES}/builtin-shaders.txt ${WORK}/builtin.shader)
expect_run(0 "Shader \"Internal-ErrorShader\": 1 sub-shader, 1 pass\nBlob: platforms 5 9 14; part 2 \\(platform 14\\) decompressed, 2 entries\n"
           ${TOOL} dump ${WORK}/builtin.shader --device 16)
