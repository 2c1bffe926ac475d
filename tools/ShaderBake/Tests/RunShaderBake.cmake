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

# The built-in shaders bake without a warning.
expect_run(0 "" ${TOOL} bake ${EXAMPLES}/builtin-shaders.txt ${WORK}/builtin.shader)
expect_run(0 "Shader \"Internal-ErrorShader\": 1 sub-shader, 1 pass\nBlob: platforms 5 9 14; part 2 \\(platform 14\\) decompressed, 2 entries\n"
           ${TOOL} dump ${WORK}/builtin.shader --device 16)
