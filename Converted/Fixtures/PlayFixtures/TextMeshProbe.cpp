// Body of the text mesh probe, written as converted code calls its callees.

#include "tarvic-program.h"

TV_BODY(Test_TextMeshProbe_Update)
{
    TV_METHOD_INIT(Test_TextMeshProbe_Update);
    (void)method;
    // m_Frames++; if (label != null) { if (m_Frames <= 3) label.text = "Level 12";
    // if (m_Frames == 10) { label.text = "Level 13"; SceneManager.LoadScene("Second"); } }
    self->m_Frames = self->m_Frames + 1;
    auto* label = reinterpret_cast<KorvaEngine_Object*>(self->label);
    if (!KorvaEngine_Object_op_Equality(label, nullptr, TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object))))
    {
        const TarvicMethodInfo* setText = TV_METHOD(KorvaEngine.TextMesh::set_text(System.String));
        if (self->m_Frames <= 3)
            KorvaEngine_TextMesh_set_text(self->label, TV_STR("Level 12"), setText);
        if (self->m_Frames == 10)
        {
            KorvaEngine_TextMesh_set_text(self->label, TV_STR("Level 13"), setText);
            KorvaEngine_SceneManagement_SceneManager_LoadScene_String(
                TV_STR("Second"), TV_METHOD(KorvaEngine.SceneManagement.SceneManager::LoadScene(System.String)));
        }
    }
    // Probe.SayTextMeshGenerators("entries");
    Test_Probe_SayTextMeshGenerators(TV_STR("entries"), TV_METHOD(Test.Probe::SayTextMeshGenerators(System.String)));
}
